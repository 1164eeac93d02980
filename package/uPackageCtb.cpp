// The module's exports for the data module, the window dispatcher and the loaders
// the main program calls.
#include "TavoCtb70.h"

#include "Guard.h"
#include "uCtbLancamento.h"
#include "uCtbPlanoContas.h"
#include "uDataCtb.h"
#include "uJanelasCtb.h"
#include "uRegistroJanelas.h"

using namespace ctb;

extern "C" {

void CriarDataCtb(void) { frame::CriarDataCtb(); }

void DestruirDataCtb(void) { frame::DestruirDataCtb(); }

void ShowJanelaCtb(const char* nome)
{
    ui::guard([&] {
        frame::CriarDataCtb();
        package::RegistrarJanelasCtb();
        frame::MostrarJanela(QString::fromUtf8(nome));
    });
}

void CriaJanelaCtb(const char* nome)
{
    ui::guard([&] {
        frame::CriarDataCtb();
        package::RegistrarJanelasCtb();
        frame::CriarJanelaPrograma(QString::fromUtf8(nome));
    });
}

int JanelaCtb(int indice, const char** nome, const char** titulo)
{
    return frame::LinhaJanela(indice, nome, titulo) ? 1 : 0;
}

void CarregaCtbConta(int codigoConta, int empresa)
{
    if (frame::dmCtb)
        ui::guard([&] { frame::dmCtb->CarregaCtbConta(codigoConta, empresa); });
}

void AbreCtbContas(const char* descricao)
{
    if (frame::dmCtb)
        ui::guard([&] {
            package::RegistrarJanelasCtb();
            ledger::AbreCtbContas(QString::fromUtf8(descricao));
        });
}

void CarregaCtbISS(int codigo)
{
    if (frame::dmCtb)
        ui::guard([&] { frame::dmCtb->CarregaCtbISS(codigo); });
}

void CarregaCtbLancamento(int sequencia)
{
    ui::guard([&] { ledger::CarregaCtbLancamento(sequencia); });
}

void RetornaCtbQuery(const char* nome, CtbDataSet* query)
{
    if (!query)
        return;
    db::DataSet* dataSet = static_cast<db::DataSet*>(*query);
    frame::RetornaCtbQuery(QString::fromUtf8(nome), dataSet);
    *query = dataSet;
}

void Initialize(void) {}
void Finalize(void) {}

}  // extern "C"
