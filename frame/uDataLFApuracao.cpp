// The tax assessment datasets: headers (quLFApuracaoImp) and their lines
// (quLFLancApuracaoImp), the read-only lists of taxes (quTipoImposto) and
// situations (quSitApuracaoImp) the assessment window chooses from, the loader of
// one assessment and the totals of the window's status bar.
#include "uDataLFApuracao.h"

#include "Controls.h"
#include "DbError.h"
#include "PtBr.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uDataCtbRegras.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uStrToInt.h"

namespace ctb::frame {

using namespace ctb::db;

ui::FormVar<ui::Form> fmApuracaoImpostos;

namespace {

// The header with the kind of its tax and the type of its situation; the loader
// and the refresh add their condition.
const QString SelectApuracao = QStringLiteral(
    "select ap.*, sit.ASTIPO, im.IMTIPOID from ALFM20AP ap "
    "left outer join ALFC30IM im on im.IMCODIGO = ap.IMCODIGO "
    "left outer join AATC01AS sit on sit.ASCODIGO = ap.ASCODIGO ");
const QString SelectLinhas = QStringLiteral("select apit.* from ALFM20APIT apit ");

// The number after the highest line stored for the assessment.
qint64 proximaLinha(const Value& apuracao)
{
    return ug::MaximoDado(QStringLiteral("APITSEQUENCIA"), QStringLiteral("ALFM20APIT"),
                          QStringLiteral("where APCODIGO = :apcodigo"), {{QStringLiteral("apcodigo"), apuracao}})
           + 1;
}

}  // namespace

QStringList TotaisApuracaoImpostos(const Value& apcodigo)
{
    Query& q = ug::dmGlobal->quGeral;
    q.close();
    q.setSql(QStringLiteral("select sum(APITVALOR_CREDITO) as TOTCREDITO, sum(APITVALOR_DEBITO) as TOTDEBITO "
                            "from ALFM20APIT where APCODIGO = :apcodigo"));
    q.setParam(QStringLiteral("apcodigo"), apcodigo);
    q.open();
    const Currency credito = q.fieldByName("TOTCREDITO").asCurrency();
    const Currency debito = q.fieldByName("TOTDEBITO").asCurrency();
    q.close();
    const QString formato = QStringLiteral("###,###,##0.00");
    return {QStringLiteral("Total Crédito: ") + ptbr::formatNumber(credito, formato),
            QStringLiteral("Total Débito: ") + ptbr::formatNumber(debito, formato),
            QStringLiteral("Diferença: ") + ptbr::formatNumber(debito - credito, formato)};
}

void TdmCtb::defineApuracao()
{
    // ---- headers
    declare(quLFApuracaoImp, {
                                 {"APCODIGO", FieldType::Integer, 0, 0, "", "", true},
                                 {"APDATA_INICIO", FieldType::DateTime},
                                 {"APDATA_FIM", FieldType::DateTime},
                                 {"APFILIAL", FieldType::String, 2},
                                 {"IMCODIGO", FieldType::Integer},
                                 {"ASCODIGO", FieldType::Integer},
                                 {"PGLOCAL", FieldType::String, 2},
                                 {"LOCAL", FieldType::String, 1},
                                 {"CODIGO_FORNECEDOR", FieldType::String, 5},
                                 {"NUMERO_DOCUMENTO", FieldType::String, 7},
                                 {"SEQUENCIA_DOCUMENTO", FieldType::String, 2},
                                 {"IMTIPOID", FieldType::String, 1},
                                 {"ASTIPO", FieldType::String, 1},
                             });
    QStringList proprias = fieldNames(quLFApuracaoImp);  // the joined two are never written
    proprias.removeAll(QStringLiteral("IMTIPOID"));
    proprias.removeAll(QStringLiteral("ASTIPO"));
    quLFApuracaoImp.setSql(SelectApuracao + QStringLiteral("Where 1=1"));
    quLFApuracaoImp.setUpdateSql(storedUpdates(QStringLiteral("ALFM20AP"), proprias, {QStringLiteral("APCODIGO")},
                                               SelectApuracao + QStringLiteral("where ap.APCODIGO = :APCODIGO")));
    quLFApuracaoImp.onNewRecord = [](DataSet& d) {
        ug::ZerarNumericField(d);
        d.fieldByName("APFILIAL").setValue(ug::dmGlobal->sFilial);
        hook(d, "ONNEWRECORD");
    };
    quLFApuracaoImp.afterPost = [](DataSet& d) {
        commit();
        hook(d, "AFTERPOST");
    };
    quLFApuracaoImp.afterDelete = [](DataSet& d) {
        commit();
        hook(d, "AFTERDELETE");
    };

    // ---- lines
    declare(quLFLancApuracaoImp, {
                                     {"APITSEQUENCIA", FieldType::Integer, 0, 0, "", "", true},
                                     {"APCODIGO", FieldType::Integer, 0, 0, "", "", true},
                                     {"APITDESCRICAO", FieldType::String, 200},
                                     {"APITVALOR_CREDITO", FieldType::Numeric, 0, 4, "", "###,###,##0.00"},
                                     {"APITVALOR_DEBITO", FieldType::Numeric, 0, 4, "", "###,###,##0.00"},
                                     {"APITIMPORTACAO_MOV_FISCAL", FieldType::String, 1},
                                 });
    // The rules number a line and tie it to its header; grids only show them.
    quLFLancApuracaoImp.fieldByName("APITSEQUENCIA").setReadOnly(true);
    quLFLancApuracaoImp.fieldByName("APCODIGO").setReadOnly(true);
    quLFLancApuracaoImp.fieldByName("APITVALOR_CREDITO").setEditFormat(QStringLiteral("###,###,##0.00"));
    quLFLancApuracaoImp.fieldByName("APITVALOR_DEBITO").setEditFormat(QStringLiteral("###,###,##0.00"));
    quLFLancApuracaoImp.setSql(SelectLinhas + QStringLiteral("Where 1=1"));
    quLFLancApuracaoImp.setUpdateSql(storedUpdates(QStringLiteral("ALFM20APIT"), fieldNames(quLFLancApuracaoImp),
                                                   {QStringLiteral("APCODIGO"), QStringLiteral("APITSEQUENCIA")}));

    // One handler for the three: only the lines can take a new row, the two lists
    // being read-only.
    const DataSet::Event novaLinha = [this](DataSet& d) {
        ug::ZerarNumericField(d);
        const Value apuracao = quLFApuracaoImp.fieldByName("APCODIGO").value();
        d.fieldByName("APCODIGO").setValue(apuracao);
        d.fieldByName("APITSEQUENCIA").setValue(proximaLinha(apuracao));
        d.fieldByName("APITVALOR_CREDITO").setValue(0);
        d.fieldByName("APITVALOR_DEBITO").setValue(0);
        hook(d, "ONNEWRECORD");
    };
    quLFLancApuracaoImp.onNewRecord = novaLinha;
    quTipoImposto.onNewRecord = novaLinha;
    quSitApuracaoImp.onNewRecord = novaLinha;
    // Another user stored that number meanwhile: the line takes the next one.
    quLFLancApuracaoImp.onPostError = retryOnTakenCode(
        QStringLiteral("APITSEQUENCIA"), [](DataSet& d) { return proximaLinha(d.fieldByName("APCODIGO").value()); });
    quLFLancApuracaoImp.afterPost = [this](DataSet& d) {
        commit();
        AtualizaStInformacoes();
        hook(d, "AFTERPOST");
    };
    // The totals keep their figures until the next post or load.
    quLFLancApuracaoImp.afterDelete = [](DataSet& d) {
        commit();
        hook(d, "AFTERDELETE");
    };

    // ---- the taxes to choose from: the fields of quLFImposto (defineImposto)
    quTipoImposto.setSql(QStringLiteral("select * from ALFC30IM Where 1=1"));
    traceOpen(quTipoImposto);
    auto fimDoTrace = quTipoImposto.afterOpen;
    quTipoImposto.afterOpen = [fimDoTrace](DataSet& d) {
        fimDoTrace(d);
        // The window's list shows its first rows at once.
        d.moveBy(7);
        d.first();
    };

    // ---- the situations an assessment may take
    declare(quSitApuracaoImp, {
                                  {"ASCODIGO", FieldType::SmallInt, 0, 0, "", "", true},
                                  {"ASDESCRICAO", FieldType::String, 50},
                                  {"ASID", FieldType::String, 1},
                              });
    quSitApuracaoImp.setSql(QStringLiteral("select * from AATC01AS where ASID = 'B'"));
    // Its open writes no trace: a handler of its own keeps the data module's trace pair off it.
    quSitApuracaoImp.beforeOpen = [](DataSet&) {};
}

void TdmCtb::CarregaApuracaoImpostos(const QString& Codigo)
{
    const QString mark = QStringLiteral("[TdmCtb.CarregaApuracaoImpostos]");
    ug::Log(mark, QStringLiteral("***INICIO"));
    try {
        // A header or line being typed is saved first, as closing would drop it;
        // a refused save (its message shown) leaves both as they are.
        if (ug::SalvarAntesDeFechar(quLFApuracaoImp) && ug::SalvarAntesDeFechar(quLFLancApuracaoImp)) {
            quLFApuracaoImp.close();
            quLFApuracaoImp.setSql(SelectApuracao + QStringLiteral("where ap.APCODIGO = :APCODIGO"));
            const int codigo = ug::StrToInt(Codigo);
            quLFApuracaoImp.setParam(QStringLiteral("APCODIGO"), codigo);
            ug::Log(mark, QStringLiteral("SQL quLFApuracaoImp parte 1"), ug::GetSQLtextComParametros(quLFApuracaoImp));
            quLFApuracaoImp.open();
            ug::Log(mark, QStringLiteral("Abriu a quLFApuracaoImp"));

            quLFLancApuracaoImp.close();
            ug::Log(mark, QStringLiteral("Fechou a quLFLancApuracaoImp"));
            quLFLancApuracaoImp.setSql(SelectLinhas + QStringLiteral("where apit.APCODIGO = :APCODIGO"));
            quLFLancApuracaoImp.setParam(QStringLiteral("APCODIGO"), codigo);
            const QString sql = ug::GetSQLtextComParametros(quLFLancApuracaoImp);
            ug::Log(mark, QStringLiteral("SQL quLFLancApuracaoImp parte 2"), sql);
            if (ug::dmGlobal->bDetectarErroSQL)
                ug::MostraAvisoExtenso(QStringLiteral("SQL da quLFLancApuracaoImp"), sql, false,
                                       QStringLiteral("Confirmação"));
            ug::Log(mark, QStringLiteral("Abrindo a quLFLancApuracaoImp"));
            quLFLancApuracaoImp.open();
            ug::Log(mark, QStringLiteral("Abriu a quLFLancApuracaoImp"));

            if (Codigo != u"0")  // no assessment has the code 0: "0" opens both empty
                AtualizaStInformacoes();
            ug::Log(mark, QStringLiteral("Passou pelo Atualiza St Informacoes"));
        }
    } catch (const std::exception& e) {
        if (!ug::OperacaoAbortada(e))
            ug::MostraAviso(QStringLiteral("Ocorreu um problema ao abrir dados.\r") + ug::TratarExcecao(e), false);
    }
    ug::Log(mark, QStringLiteral("***FIM"));
}

void TdmCtb::AtualizaStInformacoes()
{
    ui::Form* janela = fmApuracaoImpostos;
    auto* stInformacoes = janela ? janela->findChild<ui::StatusBar*>(QStringLiteral("stInformacoes")) : nullptr;
    if (!stInformacoes)
        return;
    const QStringList totais = TotaisApuracaoImpostos(quLFApuracaoImp.fieldByName("APCODIGO").value());
    for (int panel = 0; panel < totais.size(); ++panel)
        stInformacoes->setPanelText(panel, totais[panel]);
}

}  // namespace ctb::frame
