#include "uPackageCtb.h"

#include "Form.h"
#include "Guard.h"
#include "Messages.h"
#include "TavoCtb70.h"
#include "Udatamod.h"
#include "uDataCtb.h"

#include <vector>

namespace ctb::frame {

namespace {

struct Janela {
    QString nome;
    std::function<ui::Form*()> instancia;  // empty: not built yet
};

std::vector<Janela>& tabela()
{
    static std::vector<Janela> rows = [] {
        std::vector<Janela> r;
        for (const char* n : {"fmCtbHistorico", "fmCtbLancamento", "fmCtbRelatorios", "fmCtbRelatoriosNovo",
                              "fmCtbPlanoContas", "fmCtbRotinaMensal", "fmCtbLancamentoLote", "fmCtbTermo",
                              "fmLFMovimento", "fmLFMovimentoApurado", "fmLFNaturezaOperacao", "fmLFClassificacao",
                              "fmLFRelatorios", "fmLFConversao", "fmLFGuiaEPP", "fmLFCadastroFaixaEPP",
                              "fmLFCadastroImposto", "fmLFCadastroISS", "fmLFRelatorios64", "fmCtbConciliacaoBancaria"})
            r.push_back({QString::fromLatin1(n), {}});
        return r;
    }();
    return rows;
}

}  // namespace

QStringList NomesJanelas()
{
    QStringList out;
    for (const auto& j : tabela())
        out << j.nome;
    return out;
}

void RegistrarJanela(const QString& nome, std::function<ui::Form*()> instancia)
{
    for (auto& j : tabela())
        if (j.nome == nome)
            j.instancia = std::move(instancia);
}

void MostrarJanela(const QString& nome)
{
    for (const auto& j : tabela())
        if (j.nome == nome) {
            if (!j.instancia)
                break;
            if (ui::Form* f = j.instancia())
                f->Show();
            return;
        }
    ui::msg::plain(QStringLiteral("Janela não encontrada!"));
}

}  // namespace ctb::frame

using namespace ctb::frame;

extern "C" {

void CriarDataCtb(void)
{
    if (!dmCtb)
        dmCtb = new TdmCtb();
}

void DestruirDataCtb(void)
{
    delete dmCtb;
    dmCtb = nullptr;
}

void ShowJanelaCtb(const char* nome)
{
    ctb::ui::guard([&] {
        CriarDataCtb();
        MostrarJanela(QString::fromUtf8(nome));
    });
}

void CarregaCtbConta(int codigoConta, int empresa)
{
    if (dmCtb)
        ctb::ui::guard([&] { dmCtb->CarregaCtbConta(codigoConta, empresa); });
}

void RetornaCtbQuery(const char* nome, CtbDataSet* query)
{
    if (dmCtb && query && QString::fromUtf8(nome) == u"quCtbHistorico")
        *query = static_cast<ctb::db::DataSet*>(&dmCtb->quCtbHistorico);
}

void Initialize(void) {}
void Finalize(void) {}

}  // extern "C"
