#include "uListasCadastro.h"

#include "DbControls.h"
#include "Udatamod.h"
#include "uMensagens.h"

#include <QLayout>

namespace ug {

namespace {
void reabrir(ctb::db::Query& q)
{
    q.close();
    q.open();
}
}  // namespace

void CarregaOperacaoTransacao() { reabrir(dmGlobal->quOperacao); }
void AbrequFornecedor() { reabrir(dmGlobal->quFornecedor); }
void AbrequClienteConsulta() { reabrir(dmGlobal->quCliente); }

ctb::ui::DbText* VerificaListagemCliente(ctb::ui::DbLookupCombo& combo, const QString& campo)
{
    auto* nome = new ctb::ui::DbText(combo.objectName() + QStringLiteral("Nome"), combo.parentWidget());
    nome->setDataSource(combo.dataSource());
    nome->setDataField(campo);
    nome->setMinimumWidth(combo.minimumWidth());
    combo.setListSource(nullptr);
    if (QWidget* pai = combo.parentWidget(); pai && pai->layout())
        delete pai->layout()->replaceWidget(&combo, nome, Qt::FindChildrenRecursively);
    combo.hide();
    return nome;
}

void SelecionaArquivoMovimento(const QString& tipo)
{
    if (tipo == u"LIVROFISCAL")
        MostraAviso(QStringLiteral("Importação de movimento do livro fiscal por arquivo texto não disponível."), false);
}

void CargaWebAFVC09IG(const QString&, const QString&, bool, bool)
{
    MostraAviso(QStringLiteral("Atualização das tabelas oficiais não disponível."), false);
}

void CarregaImpostosGerais(ctb::db::Query& query, const QString& tipo, const Filtro& condicao)
{
    query.close();
    query.setSql(QStringLiteral("select IGID, IGTAGCODIGO, IGTAGDESCRICAO, IGDESCCOD, IGCODIGO, IGGRUPOCST, IGCODIGOPAI "
                                "from AFVC09IG where IGID = :igid")
                 + condicao.sql + QStringLiteral(" order by IGTAGCODIGO, IGCODIGO"));
    query.setParam(QStringLiteral("igid"), tipo);
    for (const auto& [nome, valor] : condicao.params)
        query.setParam(nome, valor);
    query.open();
}

}  // namespace ug
