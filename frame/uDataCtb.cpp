/*
 * Builds the accounting data module, whose queries all share the base module's connection. The
 * constructor runs one define method after another; those shown declare a dataset's fields, give
 * it its select and update statements and attach its event handlers. A save then runs through
 * these handlers: checks and defaults before the post, and commit() followed by the named hook
 * after it, with an audit record first for some tables. The Carrega methods bind parameters and
 * reopen a query for one key. dmGlobal must exist before the module is created.
 */
#include "uDataCtb.h"

#include "uDataCtbRegras.h"

#include "Abort.h"
#include "TavoCpr70.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uLancamento.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uValores.h"

#include <stdexcept>

namespace ctb::frame {

using namespace ctb::db;

TdmCtb* dmCtb = nullptr;

void CriarDataCtb()
{
    if (dmCtb)
        return;
    // Its datasets live on the base's connection: without one there is nothing to build on.
    if (!ug::dmGlobal)
        throw std::logic_error("the accounting data module needs the base's (dmGlobal), which is not open");
    // The global is set only once the constructor has finished, so it is still null while the
    // define methods run, and it stays null if one of them throws.
    dmCtb = new TdmCtb();
}

// Can be called when nothing was created: deleting a null pointer does nothing.
void DestruirDataCtb()
{
    delete dmCtb;
    dmCtb = nullptr;
}

namespace {

// A static inside a function is built at its first use, so a routine may be installed during
// program start whatever the order in which the units are initialised.
std::function<void(int, const QDate&)>& rotinaSaldosEmDia()
{
    static std::function<void(int, const QDate&)> rotina;
    return rotina;
}

}  // namespace

// The new routine replaces the earlier one. Passing an empty function uninstalls it, after which
// TrazerSaldosEmDia() throws.
void InstalarSaldosEmDia(std::function<void(int empresa, const QDate& ate)> rotina)
{
    rotinaSaldosEmDia() = std::move(rotina);
}

// Throws instead of returning quietly when no routine is installed, so that a caller does not go
// on to read balances nobody has rebuilt.
void TrazerSaldosEmDia(int empresa, const QDate& ate)
{
    if (!rotinaSaldosEmDia())
        throw std::logic_error("no rebuild of the stored balances is installed");
    rotinaSaldosEmDia()(empresa, ate);
}

// For any other name, or before the module exists, query is left as it came in; the caller must
// give it a value first.
void RetornaCtbQuery(const QString& nome, db::DataSet*& query)
{
    if (dmCtb && nome == u"quCtbHistorico")
        query = &dmCtb->quCtbHistorico;
}

// Each query is given its member's name as text, and queryByName() finds it by that text. The two
// data sources take the address of a query that is a member too, so they live exactly as long as
// it does.
TdmCtb::TdmCtb()
    : quCtbHistorico(ug::dmGlobal->Database1, QStringLiteral("quCtbHistorico")),
      quCtbContas(ug::dmGlobal->Database1, QStringLiteral("quCtbContas")),
      quCtbLanc(ug::dmGlobal->Database1, QStringLiteral("quCtbLanc")),
      quCtbLancVar(ug::dmGlobal->Database1, QStringLiteral("quCtbLancVar")),
      quCtbCtaDesc(ug::dmGlobal->Database1, QStringLiteral("quCtbCtaDesc")),
      quCtbLancRel(ug::dmGlobal->Database1, QStringLiteral("quCtbLancRel")),
      quLFImposto(ug::dmGlobal->Database1, QStringLiteral("quLFImposto")),
      quLFFaixasEPP(ug::dmGlobal->Database1, QStringLiteral("quLFFaixasEPP")),
      quLFLancDCTF(ug::dmGlobal->Database1, QStringLiteral("quLFLancDCTF")),
      dsCtbHistorico(&quCtbHistorico),
      quCtbCtaCC(ug::dmGlobal->Database1, QStringLiteral("quCtbCtaCC")),
      quCtbPesqDRE(ug::dmGlobal->Database1, QStringLiteral("quCtbPesqDRE")),
      quCtbLalur(ug::dmGlobal->Database1, QStringLiteral("quCtbLalur")),
      quCtbSaldo(ug::dmGlobal->Database1, QStringLiteral("quCtbSaldo")),
      quCtbPrevisao(ug::dmGlobal->Database1, QStringLiteral("quCtbPrevisao")),
      quCtbContasLalur(ug::dmGlobal->Database1, QStringLiteral("quCtbContasLalur")),
      quCtbSaldoConsolidado(ug::dmGlobal->Database1, QStringLiteral("quCtbSaldoConsolidado")),
      dsCtbPesqDRE(&quCtbPesqDRE),
      quLFOperacao(ug::dmGlobal->Database1, QStringLiteral("quLFOperacao")),
      quLFMovISS(ug::dmGlobal->Database1, QStringLiteral("quLFMovISS")),
      quLFReceitaGNRE(ug::dmGlobal->Database1, QStringLiteral("quLFReceitaGNRE")),
      QuGNREMov(ug::dmGlobal->Database1, QStringLiteral("QuGNREMov")),
      quClasRecGNRE(ug::dmGlobal->Database1, QStringLiteral("quClasRecGNRE")),
      quLFApuracaoImp(ug::dmGlobal->Database1, QStringLiteral("quLFApuracaoImp")),
      quLFLancApuracaoImp(ug::dmGlobal->Database1, QStringLiteral("quLFLancApuracaoImp")),
      quSitApuracaoImp(ug::dmGlobal->Database1, QStringLiteral("quSitApuracaoImp")),
      quTipoImposto(ug::dmGlobal->Database1, QStringLiteral("quTipoImposto")),
      quLFGuiaEPP(ug::dmGlobal->Database1, QStringLiteral("quLFGuiaEPP")),
      quLFRet(ug::dmGlobal->Database1, QStringLiteral("quLFRet")),
      quCtbTermo(ug::dmGlobal->Database1, QStringLiteral("quCtbTermo")),
      quCtbDLPAFatContab(ug::dmGlobal->Database1, QStringLiteral("quCtbDLPAFatContab")),
      quCtbDLPADemonstracoes(ug::dmGlobal->Database1, QStringLiteral("quCtbDLPADemonstracoes")),
      quCtbDLPADemoIte(ug::dmGlobal->Database1, QStringLiteral("quCtbDLPADemoIte")),
      cdsLFApuracao(QStringLiteral("cdsLFApuracao"))
{
    // Paired with the line at the end of the constructor: a start without its end in the log means
    // that one of the steps between them threw.
    ug::Log(QStringLiteral("[TdmCtb.DataModuleCreate]"), QStringLiteral("***INICIO"));
    defineLanc();
    defineHistorico();
    defineDCTF();
    defineImposto();
    defineFaixasEPP();
    defineContas();
    defineLFOperacao();
    defineLFMovISS();
    defineGNRE();
    defineApuracao();
    defineGuiaEPP();
    defineLFRet();
    defineTermo();
    defineDLPA();
    defineDominio();
    // This dataset is held apart from the queries: it has no connection or SQL, so its columns are
    // listed here by hand, and they must all be there before createDataSet().
    cdsLFApuracao.addField(QStringLiteral("SEQ"), db::FieldType::Integer);
    cdsLFApuracao.addField(QStringLiteral("CST_ICMS"), db::FieldType::String, 3);
    cdsLFApuracao.addField(QStringLiteral("CFOP"), db::FieldType::String, 4);
    cdsLFApuracao.addField(QStringLiteral("ALIQ_ICMS"), db::FieldType::Numeric, 0, Currency::Scale);
    cdsLFApuracao.createDataSet();
    // Comes after the define methods on purpose. A query that already has a beforeOpen, such as
    // quCtbLanc or quLFLancDCTF, keeps it; only the remaining ones get the plain trace.
    for (Query* q : datasets())
        if (!q->beforeOpen)
            traceOpen(*q);
    // The base module's book-line loader opens ISSQN lines here, without a link to the module.
    ug::dmGlobal->CarregaLFMovISS = [this](int codigo) { CarregaCtbISS(codigo); };
    ug::Log(QStringLiteral("[TdmCtb.DataModuleCreate]"), QStringLiteral("***FIM"));
}

TdmCtb::~TdmCtb()
{
    // The function stored in the base module holds this pointer, so it must go before the object
    // does. The test covers a base module that was closed first.
    if (ug::dmGlobal)
        ug::dmGlobal->CarregaLFMovISS = nullptr;
    // Only the instance the global points to clears it, so destroying another one leaves the
    // global alone.
    if (dmCtb == this)
        dmCtb = nullptr;
}

// The one list that the constructor's trace loop and queryByName() go through. A query added to
// the class must be added here too, or it is neither traced by that loop nor found by name.
std::vector<Query*> TdmCtb::datasets()
{
    return {&quCtbHistorico, &quCtbContas, &quCtbLanc, &quCtbLancVar, &quCtbCtaDesc, &quCtbLancRel,
            &quLFImposto, &quLFFaixasEPP, &quLFLancDCTF, &quCtbCtaCC, &quCtbPesqDRE, &quCtbLalur, &quCtbSaldo,
            &quCtbPrevisao, &quCtbContasLalur, &quCtbSaldoConsolidado, &quLFOperacao, &quLFMovISS,
            &quLFReceitaGNRE, &QuGNREMov, &quClasRecGNRE,
            &quLFApuracaoImp, &quLFLancApuracaoImp, &quSitApuracaoImp, &quTipoImposto, &quLFGuiaEPP, &quLFRet,
            &quCtbTermo, &quCtbDLPAFatContab, &quCtbDLPADemonstracoes, &quCtbDLPADemoIte};
}

// The name must match exactly, upper and lower case included; the result is null when no query has
// it, so callers must test it.
Query* TdmCtb::queryByName(const QString& name)
{
    for (Query* q : datasets())
        if (q->name() == name)
            return q;
    return nullptr;
}

// ---------------------------------------------------------------- journal entries

void TdmCtb::defineLanc()
{
    // The first eighteen fields are columns of the entry's own table. The last five, the
    // descriptions and the account's PCTIPO and PCSALDO, come from joined tables and are therefore
    // absent from the stored list below.
    declare(quCtbLanc,
            {
                {"PCCODIGO", FieldType::Integer, 0, 0, "Conta", "0000000"},
                {"LCCONTRAPARTIDA", FieldType::Integer, 0, 0, "Contra Partida", "0000000"},
                {"LCLOTE", FieldType::Integer, 0, 0, "Lote", "000000"},
                {"CCCODIGO", FieldType::Integer, 0, 0, "C.Custo", "00000000"},
                {"LCVALORDEBITO", FieldType::Numeric, 0, 4, "Débito", "###,###,##0.00##"},
                {"LCVALORCREDITO", FieldType::Numeric, 0, 4, "Crédito", "###,###,##0.00##"},
                {"LCDOCUMENTO", FieldType::String, 8, 0, "Documento"},
                {"HCCODIGO", FieldType::Integer, 0, 0, "Cód. Histórico", "000"},
                {"LCSEQUENCIA", FieldType::Integer, 0, 0, "Sequência", "", true, false},
                {"LCCONTRAPARTIDASEQ", FieldType::Integer, 0, 0, "Seq. Contra Partida", "", false, false},
                {"LCHISTORICO", FieldType::String, 400, 0, "Histórico"},
                {"LCDATAINCLUSAO", FieldType::Date, 0, 0, "Data Inclusão", "dd/mm/yy"},
                {"LCDATALANCAMENTO", FieldType::Date, 0, 0, "Data Lançamento", "dd/mm/yy"},
                {"LCID", FieldType::String, 1, 0, "ID"},
                {"PACODIGO", FieldType::SmallInt, 0, 0, "Empresa Ativa", "", true},
                {"LCRECODIGO", FieldType::Integer, 0, 0, "Código Relacionamento"},
                {"LCTIPO", FieldType::String, 1, 0, ""},
                {"LCMOVIMENTOTIPO", FieldType::String, 2, 0, "Tipo do Movimento"},
                {"PCDESCRICAO", FieldType::String, 60, 0, "Não Disponível"},
                {"LCCONTRAPARTIDADESCRICAO", FieldType::String, 60, 0, "Não Disponível"},
                {"CCDESCRICAO", FieldType::String, 50, 0, "Não Disponível"},
                {"PCTIPO", FieldType::String, 1, 0, "Não Disponível"},
                {"PCSALDO", FieldType::String, 1, 0, "Não Disponível"},
            });
    // The mirror as read with the row, each column as the entry's own.
    for (const QString& c : ColunasDoEspelho()) {
        const Field& proprio = quCtbLanc.fieldByName(c);
        // The prefix keeps the mirror's columns apart from the entry's own: a column X is read as
        // ESPELHO_X. They are not in the stored list either, so saving an entry does not write
        // them.
        quCtbLanc.addField(QStringLiteral("ESPELHO_") + c, proprio.dataType(), proprio.size(), proprio.scale())
            .setVisible(false);
    }
    quCtbLanc.fieldByName("LCDATAINCLUSAO").setEditMask(QStringLiteral("!99/99/99;1;_"));
    quCtbLanc.fieldByName("LCDATALANCAMENTO").setEditMask(QStringLiteral("!99/99/99;1;_"));
    // Shared by the select that opens the dataset and the one that reads a single row, so both
    // return the same columns. The joins to the chart of accounts are added separately because the
    // two statements match the company differently. The trailing blank is needed for the text that
    // follows.
    const QString columns =
        QStringLiteral(
            "select lanc.PCCODIGO, lanc.LCCONTRAPARTIDA, lanc.LCLOTE, lanc.CCCODIGO, lanc.LCVALORDEBITO, "
            "lanc.LCVALORCREDITO, lanc.LCDOCUMENTO, lanc.HCCODIGO, lanc.LCSEQUENCIA, lanc.LCCONTRAPARTIDASEQ, "
            "lanc.LCHISTORICO, lanc.LCDATAINCLUSAO, lanc.LCDATALANCAMENTO, lanc.LCID, lanc.PACODIGO, lanc.LCRECODIGO, "
            "lanc.LCTIPO, lanc.LCMOVIMENTOTIPO, cc.CCDESCRICAO, pc.PCDESCRICAO, pc.PCTIPO, pc.PCSALDO, "
            "cp.PCDESCRICAO as LCCONTRAPARTIDADESCRICAO")
        + ColunasLidasDoEspelho() + QStringLiteral(" from ACBM19LC lanc") + JuncaoDoEspelho()
        + QStringLiteral(" left join AUGC19CC cc on cc.CCCODIGO = lanc.CCCODIGO ");
    // Left joins keep an entry whose cost centre or counterpart is not found; its description is
    // then null. The final condition accepts accounts listed under the active company or under
    // company 0.
    quCtbLanc.setSql(columns
                     + QStringLiteral("left join ACBC15PC pc on pc.PCCODIGO = lanc.PCCODIGO and pc.PACODIGO = lanc.PACODIGO "
                                      "left join ACBC15PC cp on cp.PCCODIGO = lanc.LCCONTRAPARTIDA and cp.PACODIGO = :pEmpresaAtiva "
                                      "where lanc.PACODIGO = :pEmpresaAtiva and lanc.PCCODIGO in "
                                      "(select PCCODIGO from ACBC15PC where PACODIGO in (:pEmpresaAtiva, 0))"));
    const QString stored = QStringLiteral(
        "PCCODIGO, LCCONTRAPARTIDA, LCLOTE, CCCODIGO, LCVALORDEBITO, LCVALORCREDITO, LCDOCUMENTO, HCCODIGO, "
        "LCSEQUENCIA, LCCONTRAPARTIDASEQ, LCHISTORICO, LCDATAINCLUSAO, LCDATALANCAMENTO, LCID, PACODIGO, "
        "LCRECODIGO, LCTIPO, LCMOVIMENTOTIPO");
    // A row is located by sequence, company and account together. The select passed last reads one
    // entry by sequence and company; its parameters are named after fields of the row, so it takes
    // the company from the entry itself instead of from :pEmpresaAtiva.
    quCtbLanc.setUpdateSql(storedUpdates(
        QStringLiteral("ACBM19LC"), stored.split(QStringLiteral(", ")),
        {QStringLiteral("LCSEQUENCIA"), QStringLiteral("PACODIGO"), QStringLiteral("PCCODIGO")},
        columns
             + QStringLiteral("left join ACBC15PC pc on pc.PCCODIGO = lanc.PCCODIGO and pc.PACODIGO = lanc.PACODIGO "
                              "left join ACBC15PC cp on cp.PCCODIGO = lanc.LCCONTRAPARTIDA and cp.PACODIGO = lanc.PACODIGO "
                              "where lanc.LCSEQUENCIA = :LCSEQUENCIA and lanc.PACODIGO = :PACODIGO")));
    // The number is drawn as soon as the row is created, not at the post, so an entry that is
    // given up leaves a gap in the sequence.
    quCtbLanc.setGeneratorField(QStringLiteral("LCSEQUENCIA"), QStringLiteral("GEN_LCSEQUENCIA"),
                                GeneratorApply::OnNewRecord);

    // The entry a save waits on, or could not have, as the user finds it.
    quCtbLanc.onDescribeRow = [](DataSet& d) {
        // The three texts go into a single arg() call, which replaces all the places in one pass:
        // a document that happens to contain "%1" is shown as typed.
        return QStringLiteral("Lançamento: sequência %1, conta %2, documento %3")
            .arg(d.fieldByName("LCSEQUENCIA").asString(), d.fieldByName("PCCODIGO").displayText(),
                 d.fieldByName("LCDOCUMENTO").asString().trimmed());
    };
    traceOpen(quCtbLanc);
    // Assigning beforeOpen replaces the handler traceOpen() has just set, so that one is kept and
    // called from the new one. The order matters: copied before traceOpen(), it would be empty,
    // and calling an empty std::function throws.
    auto trace = quCtbLanc.beforeOpen;
    // Each opening also takes the suggested entry date back to the base's processing date,
    // dropping the one left from the earlier opening.
    quCtbLanc.beforeOpen = [this, trace](DataSet& d) {
        UltimaDataLancamento = ug::dmGlobal->dDataProcessamento;
        trace(d);
    };
    // A filter belongs to one opening. Left in place, it would hide entries from the next window
    // that opens the query.
    quCtbLanc.afterClose = [](DataSet& d) {
        d.setFiltered(false);
        d.setFilter(QString());
    };
    defineLancRules();

    // Values of an entry in other currencies.
    declare(quCtbLancVar, {
                              {"DCCODIGO", FieldType::Integer},
                              {"LCSEQUENCIA", FieldType::Integer, 0, 0, "Sequência Lcto.", "", true},
                              {"MOMOEDA", FieldType::String, 2, 0, "Moeda", "", true},
                              {"VCVALORDEBITO", FieldType::Numeric, 0, 4, "Valor Débito"},
                              {"VCVALORCREDITO", FieldType::Numeric, 0, 4, "Valor Crédito"},
                          });
    // The three conditions are the table's key, so at most one row comes back.
    // CarregaVariacaoLancamento() sets all three parameters.
    quCtbLancVar.setSql(QStringLiteral("select * from ACBM19VC where LCSEQUENCIA = :Seq and MOMOEDA = :Moeda "
                                       "and DCCODIGO = :Conta"));
    quCtbLancVar.setUpdateSql(storedUpdates(
        QStringLiteral("ACBM19VC"), fieldNames(quCtbLancVar),
        {QStringLiteral("DCCODIGO"), QStringLiteral("LCSEQUENCIA"), QStringLiteral("MOMOEDA")}));
    quCtbLancVar.onNewRecord = [](DataSet& d) { hook(d, "ONNEWRECORD"); };
    quCtbLancVar.beforePost = [](DataSet& d) { hook(d, "BEFOREPOST"); };
    // The save is committed before the hook runs, so an error in the hook comes too late to undo
    // it.
    quCtbLancVar.afterPost = [](DataSet& d) {
        commit();
        hook(d, "AFTERPOST");
    };
    quCtbLancVar.beforeDelete = [](DataSet& d) { hook(d, "BEFOREDELETE"); };
    quCtbLancVar.afterDelete = [](DataSet& d) {
        commit();
        hook(d, "AFTERDELETE");
    };

    // Links of entries to correlated groups: the trace, and a save made durable at once.
    declare(quCtbLancRel, {
                              {"LCRECODIGO", FieldType::Integer, 0, 0, "Cod. Relacionamento", "", true},
                              {"PACODIGO", FieldType::SmallInt, 0, 0, "Empresa Ativa", "", true},
                              {"LCCODIGO", FieldType::Integer, 0, 0, "Cod. Lançamento"},
                          });
    // No condition on the company: as defined here, the query reads the links of all of them.
    quCtbLancRel.setSql(QStringLiteral("select LCRECODIGO, PACODIGO, LCCODIGO from ACBM19LCRE"));
    // All three columns form the key, because a link has nothing else to tell it from another.
    quCtbLancRel.setUpdateSql(storedUpdates(
        QStringLiteral("ACBM19LCRE"), fieldNames(quCtbLancRel),
        {QStringLiteral("LCRECODIGO"), QStringLiteral("PACODIGO"), QStringLiteral("LCCODIGO")}));
    quCtbLancRel.afterPost = [](DataSet&) { commit(); };
    quCtbLancRel.afterDelete = [](DataSet&) { commit(); };
}

// ---------------------------------------------------------------- histories and DCTF

void TdmCtb::defineHistorico()
{
    declare(quCtbHistorico, {
                                {"HCCODIGO", FieldType::Integer, 0, 0, "Código", "00000", true},
                                {"HCDESCRICAO", FieldType::String, 100, 0, "Descrição"},
                                {"HCTIPO", FieldType::String, 1, 0, "Tipo"},
                                {"PCCODIGO", FieldType::Integer, 0, 0, "Código Conta Contábil"},
                            });
    // The code is the key, so this select finds no rows: it opens the dataset empty, ready for a
    // new history. CarregaCtbHistorico() puts a select by code in its place.
    quCtbHistorico.setSql(QStringLiteral("select * from ACBC16HC where HCCODIGO is null"));
    quCtbHistorico.setUpdateSql(
        storedUpdates(QStringLiteral("ACBC16HC"), fieldNames(quCtbHistorico), {QStringLiteral("HCCODIGO")}));
    codeTable(quCtbHistorico.fieldByName("HCTIPO"),
              {QStringLiteral("D - Débito"), QStringLiteral("C - Crédito"), QStringLiteral("A - Ambos")}, false);
    // Typing "d " stores "D", the form in which the code table lists it.
    quCtbHistorico.fieldByName("HCTIPO").onSetText = [](Field& f, const QString& text) {
        f.setValue(text.trimmed().toUpper());
    };
    // The default comes before the hook, so the hook finds it filled and has the last word.
    quCtbHistorico.onNewRecord = [](DataSet& d) {
        d.fieldByName("HCTIPO").setValue("A");
        hook(d, "ONNEWRECORD");
    };
    quCtbHistorico.beforePost = [](DataSet& d) {
        // Checked for new rows only. When a row is edited its own code is already in the table,
        // and the check would take it for a duplicate.
        if (d.state() == DataSetState::Insert)
            ug::VerificaChavePrimaria(QStringLiteral("hcCodigo"), QStringLiteral("acbc16hc"),
                                      d.fieldByName("HCCODIGO").value());
        hook(d, "BEFOREPOST");
    };
    // Runs for new rows as well as edited ones, so the audit text says "Alterou" in both cases.
    quCtbHistorico.afterPost = [](DataSet& d) {
        audit(QStringLiteral("Alterou histórico da contabilidade"),
              QStringLiteral("Cód./Desc.: ") + d.fieldByName("HCCODIGO").asString() + u'/'
                  + d.fieldByName("HCDESCRICAO").asString(),
              QStringLiteral("ACBC16HC"));
        commit();
        hook(d, "AFTERPOST");
    };
    // Once the row is gone its fields can no longer be read, so the text for the audit is kept
    // beforehand. sCodigoExcluido is shared by the datasets of this module: it holds only the
    // latest deletion and is meant for the afterDelete that follows at once.
    quCtbHistorico.beforeDelete = [](DataSet& d) {
        ug::dmGlobal->sCodigoExcluido =
            d.fieldByName("HCCODIGO").asString() + u'/' + d.fieldByName("HCDESCRICAO").asString();
        hook(d, "BEFOREDELETE");
    };
    quCtbHistorico.afterDelete = [](DataSet& d) {
        audit(QStringLiteral("Deletou Histórico Contábil"), QStringLiteral("Cód./Desc.: ") + ug::dmGlobal->sCodigoExcluido,
              QStringLiteral("ACBC16HC"));
        commit();
        hook(d, "AFTERDELETE");
    };
}

void TdmCtb::defineDCTF()
{
    declare(quLFLancDCTF, {
                              {"EDCODIGO", FieldType::Integer, 0, 0, "Código", "", true},
                              {"EDTIPO", FieldType::String, 3, 0, "Tipo"},
                              {"EDDATA", FieldType::Date, 0, 0, "Data"},
                              {"EDSITUACAO", FieldType::String, 1, 0, "Situação"},
                              {"EDGRUPO", FieldType::String, 2, 0, "Grupo de Tributo"},
                              {"EDRECEITACODIGO", FieldType::String, 6, 0, "Código Receita"},
                              {"EDPERIODO", FieldType::String, 1, 0, "Periodicidade"},
                              {"EDDATAAPURACAO", FieldType::Date, 0, 0, "Data Apuração"},
                              {"EDCNPJDARF", FieldType::String, 14, 0, "CNPJ DARF"},
                              {"EDNUMREFERENCIA", FieldType::String, 17, 0, "Número Referência"},
                              {"EDVALOR", FieldType::Numeric, 0, 4, "Valor"},
                              {"EDVALORMULTA", FieldType::Numeric, 0, 4, "Valor Multa"},
                              {"EDVALORJUROS", FieldType::Numeric, 0, 4, "Valor Juros"},
                              {"EDVALORDEBITOPAGO", FieldType::Numeric, 0, 4, "Valor Pago Débito "},
                              {"EDPAGOMAIOR", FieldType::String, 12, 0, "Pago Maior"},
                              {"EDFORMALIZA", FieldType::String, 1, 0, "Formalização do Pedido"},
                              {"EDPERDCOMP", FieldType::String, 24, 0, "Nº do PERDCOM ou Processo"},
                              {"EDMEDIDAJUDICIAL", FieldType::String, 1, 0, "Medida Judicial"},
                              {"EDCIDADE", FieldType::String, 50, 0, "Cidade"},
                              {"EDUF", FieldType::String, 2, 0, "UF"},
                              {"EDTIPOCREDITO", FieldType::String, 2, 0, "Tipo de Crédito"},
                              {"EDVALORCOMPENSACAO", FieldType::Numeric, 0, 4, "Valor Compensação"},
                              {"LCSEQUENCIA", FieldType::Integer, 0, 0, "Sequência (Lçtos Contábeis)"},
                              {"PACODIGO", FieldType::SmallInt, 0, 0, "Empresa Ativa"},
                          });
    // The active company's records only; the code is still drawn past every company's.
    quLFLancDCTF.setSql(QStringLiteral("select * from ALFM22ED where PACODIGO = :empresa"));
    quLFLancDCTF.setUpdateSql(storedUpdates(QStringLiteral("ALFM22ED"), fieldNames(quLFLancDCTF), {QStringLiteral("EDCODIGO")}));

    for (const char* name : {"EDGRUPO", "EDSITUACAO", "EDPERIODO", "EDFORMALIZA", "EDMEDIDAJUDICIAL", "EDTIPOCREDITO"}) {
        Field& f = quLFLancDCTF.fieldByName(QString::fromLatin1(name));
        // The list is looked up by the field's own name. A name that TabelaCodigosDCTF() does not
        // know gives an empty list, not an error, so a field added to this loop needs its table
        // there.
        codeTable(f, TabelaCodigosDCTF(f.fieldName()));
        // Upper-cased and cut to the field's width, which keeps the code.
        f.onSetText = [](Field& field, const QString& text) { field.setValue(text.toUpper()); };
    }

    // Drawn when the row is created, so the code shows before the user types.
    quLFLancDCTF.setGeneratorField(QStringLiteral("EDCODIGO"), QStringLiteral("GEN_EDCODIGO"),
                                   GeneratorApply::OnNewRecord);
    // The amounts are prepared first, then the date is set to today; the hook runs last and can
    // still change either.
    quLFLancDCTF.onNewRecord = [](DataSet& d) {
        ug::ZerarFloatField(d);
        d.fieldByName("EDDATA").setValue(QDate::currentDate());
        hook(d, "ONNEWRECORD");
    };
    // The required fields are checked before the company and the entry are filled in. That works
    // because neither of those is declared as required, and EDCODIGO, which is, was drawn when the
    // row was created.
    quLFLancDCTF.beforePost = [this](DataSet& d) {
        ug::AvisaCamposObrigatorio(d, true);
        // A new record belongs to the active company and the current entry; an
        // older one keeps its own when edited.
        if (d.state() == DataSetState::Insert) {
            d.fieldByName("PACODIGO").setValue(ug::dmGlobal->iEmpresaAtiva);
            // Without an open entry under the cursor the link stays empty, and the record is saved
            // all the same.
            if (quCtbLanc.isActive() && !quCtbLanc.isEmpty())
                d.fieldByName("LCSEQUENCIA").setValue(quCtbLanc.fieldByName("LCSEQUENCIA").value());
        }
        hook(d, "BEFOREPOST");
    };
    quLFLancDCTF.afterPost = [](DataSet& d) {
        audit(QStringLiteral("Alterou Lançamento DCTF ") + d.fieldByName("EDCODIGO").asString(),
              QStringLiteral("Nº Ref.: ") + d.fieldByName("EDNUMREFERENCIA").asString(), QStringLiteral("ALFM22ED"));
        commit();
        hook(d, "AFTERPOST");
    };
    quLFLancDCTF.beforeDelete = [](DataSet& d) {
        ug::dmGlobal->sCodigoExcluido = d.fieldByName("EDCODIGO").asString();
        hook(d, "BEFOREDELETE");
    };
    quLFLancDCTF.afterDelete = [](DataSet& d) {
        audit(QStringLiteral("Deletou Lançamento do DCTF"), QStringLiteral("Código:") + ug::dmGlobal->sCodigoExcluido,
              QStringLiteral("ALFM22ED"));
        commit();
        hook(d, "AFTERDELETE");
    };
    traceOpen(quLFLancDCTF, true);
    // Bound at each open, so that a window opened after a change of company reads that company's.
    auto trace = quLFLancDCTF.beforeOpen;
    // The parameter is bound before the trace runs. The cast holds because this handler is
    // attached to quLFLancDCTF alone, which is a Query.
    quLFLancDCTF.beforeOpen = [trace](DataSet& d) {
        static_cast<Query&>(d).setParam(QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva);
        trace(d);
    };
}

// ---------------------------------------------------------------- taxes and EPP bands

void TdmCtb::defineImposto()
{
    // quTipoImposto, the assessment window's list of the same rows, shows the same fields.
    for (Query* q : {&quLFImposto, &quTipoImposto}) {
        // Both queries get the same fields and code tables in this loop. The select, the update
        // statements and the handlers that follow it are for quLFImposto only, so a rule added
        // there does not reach quTipoImposto.
        declare(*q, {
                        {"IMCODIGO", FieldType::SmallInt, 0, 0, "Código", "", true},
                        {"IMDESCRICAO", FieldType::String, 30, 0, "Descrição", "", true},
                        {"IMVALORMAXIMO", FieldType::Numeric, 0, 4, "Valor Teto", "###,###,##0.00"},
                        {"IMALIQUOTA", FieldType::Numeric, 0, 4, "Alíquota %", "###,###,##0.00"},
                        {"FOCODIGO", FieldType::String, 5, 0, "Código Fornecedor"},
                        {"IMVENCIMENTOID", FieldType::String, 1, 0, "Vencimento DARF"},
                        {"IMAPURACAOID", FieldType::String, 1, 0, "Apuração DARF"},
                        {"IMCODIGORECEITA", FieldType::String, 50, 0, "Código Receita"},
                        {"CLCODIGO", FieldType::String, 5, 0, "Código Cliente"},
                        {"IMCODIGOIMPOSTO", FieldType::String, 1},
                        {"IMDIAVENCIMENTO", FieldType::Integer},
                        {"IMFILIAL", FieldType::String, 2},
                        {"IMNUMEROREF", FieldType::String, 50},
                        {"IMTIPOID", FieldType::String, 1},
                    });
        // The field is one character wide: it holds just the "1" or "2" before the dash, and the
        // rest of each item is for the user to read.
        codeTable(q->fieldByName("IMVENCIMENTOID"), {QStringLiteral("1 - Dia 20 Mês Subsequente NF"),
                                                     QStringLiteral("2 - Último Dia da Quinzena Subsequente NF")});
        codeTable(q->fieldByName("IMAPURACAOID"), {QStringLiteral("1 - Último Dia Mês Emissão NF"),
                                                   QStringLiteral("2 - Último Dia Correspondente Pagto. NF")});
        codeTable(q->fieldByName("IMCODIGOIMPOSTO"),
                  {QStringLiteral("1 - IR"), QStringLiteral("2 - INSS"), QStringLiteral("3 - COFINS"), QStringLiteral("4 - CSLL"),
                   QStringLiteral("5 - PIS"), QStringLiteral("6 - ISSQN"), QStringLiteral("7 - ICMS")});
        codeTable(q->fieldByName("IMTIPOID"),
                  {QStringLiteral("E - Estadual"), QStringLiteral("F - Federal"), QStringLiteral("M - Municipal")});
    }
    quLFImposto.setSql(QStringLiteral("select * from ALFC30IM"));
    quLFImposto.setUpdateSql(storedUpdates(QStringLiteral("ALFC30IM"), fieldNames(quLFImposto), {QStringLiteral("IMCODIGO")}));

    quLFImposto.onNewRecord = [](DataSet& d) {
        // One more than the highest code in the table: after 12 comes 13. The number is proposed
        // here, not reserved, which is why beforePost checks it again for a new row.
        d.fieldByName("IMCODIGO").setValue(ug::MaximoDado(QStringLiteral("imCodigo"), QStringLiteral("Alfc30IM")) + 1);
        d.fieldByName("IMALIQUOTA").setValue(0);
        d.fieldByName("IMVALORMAXIMO").setValue(0);
        hook(d, "ONNEWRECORD");
    };
    quLFImposto.beforePost = [](DataSet& d) {
        // Said, not silent: the grid window stays open on the row and the user must
        // know why.
        if (d.fieldByName("IMDESCRICAO").asString().trimmed().isEmpty())
            ug::MostraAviso(QStringLiteral("Campo obrigatório não informado: Descrição."), true);
        // An edited tax is exempt, since its own code is in the table already.
        if (d.state() == DataSetState::Insert)
            ug::VerificaChavePrimaria(QStringLiteral("IMCODIGO"), QStringLiteral("Alfc30im"),
                                      d.fieldByName("IMCODIGO").value());
        hook(d, "BEFOREPOST");
    };
    quLFImposto.afterPost = [](DataSet& d) {
        commit();
        hook(d, "AFTERPOST");
    };
    quLFImposto.beforeDelete = [](DataSet& d) {
        // The description is kept instead of the code, because that is what the audit line of a
        // deletion shows.
        ug::dmGlobal->sCodigoExcluido = d.fieldByName("IMDESCRICAO").asString();
        hook(d, "BEFOREDELETE");
    };
    quLFImposto.afterDelete = [](DataSet& d) {
        audit(QStringLiteral("Deletou imposto do cadastro"), QStringLiteral("Descrição:") + ug::dmGlobal->sCodigoExcluido,
              QStringLiteral("ALFC30IM"));
        commit();
        hook(d, "AFTERDELETE");
    };
}

void TdmCtb::defineFaixasEPP()
{
    declare(quLFFaixasEPP, {
                               {"EFCODIGO", FieldType::SmallInt, 0, 0, "Código", "", true},
                               {"EFVALORINICIAL", FieldType::Numeric, 0, 4, "Valor Inicial UPF", "###,###,##0.00"},
                               {"EFVALORFINAL", FieldType::Numeric, 0, 4, "Valor Final UPF", "###,###,##0.00"},
                               {"EFDESCONTO", FieldType::Numeric, 0, 4, "Desconto", "###,###,##0.00"},
                               {"EFFUNCIONARIO", FieldType::SmallInt, 0, 0, "Nº Funcionários"},
                               {"EFTIPO", FieldType::String, 1, 0, "Tipo (Padrão ou Simples)"},
                               {"EFVALORDEDUCAO", FieldType::Numeric, 0, 4, "Valor Dedução", "###,###,##0.00"},
                           });
    quLFFaixasEPP.setSql(QStringLiteral("select * from ALFC29EF"));
    quLFFaixasEPP.setUpdateSql(storedUpdates(QStringLiteral("ALFC29EF"), fieldNames(quLFFaixasEPP), {QStringLiteral("EFCODIGO")}));
    // Changes only what is displayed. Any value other than "S", an empty one included, reads as
    // Padrão, while the field keeps its letter.
    quLFFaixasEPP.fieldByName("EFTIPO").onGetText = [](Field& f, QString& text, bool) {
        text = f.asString() == u"S" ? QStringLiteral("Simples") : QStringLiteral("Padrão");
    };
    quLFFaixasEPP.fieldByName("EFCODIGO").onSetText = [](Field& f, const QString& text) {
        DataSet& d = f.dataSet();
        // Looked up only when an existing band is given a different code. Editing band 3 and
        // leaving "3" passes without a search, while typing 5 counts the bands that have it. A new
        // band is checked in beforePost instead.
        if (d.state() == DataSetState::Edit && text.trimmed() != f.asString()) {
            bool ok = false;
            const int code = text.trimmed().toInt(&ok);
            if (!ok)
                ug::MostraAviso(QStringLiteral("Número inválido"), true);
            if (ug::ContadorDados(QStringLiteral("efcodigo"), QStringLiteral("alfc29ef"), code) > 0)
                ug::MostraAviso(QStringLiteral("Código já cadastrado. Gravação abortada, para continuar selecione outro "
                                               "código e tente novamente."),
                                true);
        }
        // In the insert state the text arrives here unchecked, and converting it to a number is
        // left to the field.
        f.setAsString(text);
    };
    quLFFaixasEPP.onNewRecord = [](DataSet& d) {
        // This also sets EFCODIGO to 0, a value beforePost refuses, so the user has to type a code
        // before the band can be saved.
        for (Field* f : d.fields())
            if (f->dataType() == FieldType::Numeric || f->dataType() == FieldType::SmallInt)
                f->setValue(0);
        d.fieldByName("EFTIPO").setValue("P");
        hook(d, "ONNEWRECORD");
    };
    quLFFaixasEPP.beforePost = [](DataSet& d) {
        // Ends the post without a notice of its own. Zero is what a new row starts with, so this
        // is the case of a band whose code was not filled in yet.
        if (d.fieldByName("EFCODIGO").asInteger() <= 0)
            throw ctb::Abort();
        // Refused only when both limits are zero or less: a band from 0 to 100 passes, one from 0
        // to 0 does not.
        if (d.fieldByName("EFVALORINICIAL").asScaled().sign() <= 0 && d.fieldByName("EFVALORFINAL").asScaled().sign() <= 0)
            ug::MostraAviso(QStringLiteral("Valor inicial e final inválidos."), true);
        if (d.state() == DataSetState::Insert)
            ug::VerificaChavePrimaria(QStringLiteral("efcodigo"), QStringLiteral("alfc29ef"),
                                      d.fieldByName("EFCODIGO").value());
        hook(d, "BEFOREPOST");
    };
    quLFFaixasEPP.afterPost = [](DataSet& d) {
        audit(QStringLiteral("Alterou Faixa da EPP ") + d.fieldByName("EFCODIGO").asString(), QString(),
              QStringLiteral("ALFC29ef"));
        commit();
        hook(d, "AFTERPOST");
    };
    quLFFaixasEPP.beforeDelete = [](DataSet& d) {
        ug::dmGlobal->sCodigoExcluido = d.fieldByName("EFCODIGO").asString();
        hook(d, "BEFOREDELETE");
    };
    quLFFaixasEPP.afterDelete = [](DataSet& d) {
        audit(QStringLiteral("Deletou Faixa da EPP ") + ug::dmGlobal->sCodigoExcluido, QString(), QStringLiteral("ALFC29ef"));
        commit();
        hook(d, "AFTERDELETE");
    };
    traceOpen(quLFFaixasEPP);
    // traceOpen() sets a handler for this event too. It is kept and called first, so the trace is
    // written even if setting the masks fails afterwards.
    auto traceEnd = quLFFaixasEPP.afterOpen;
    quLFFaixasEPP.afterOpen = [traceEnd](DataSet& d) {
        traceEnd(d);
        ug::SetaMascaraFieldSemDisplay(d);
    };
}

// The field name is compared without regard to case, and an unknown one returns an empty list. In
// each item the code is the part before the dash and must not be worked out from the position:
// EDTIPOCREDITO goes from 09 straight to 11.
QStringList TabelaCodigosDCTF(const QString& field)
{
    static const std::pair<const char*, QStringList> tables[] = {
        {"EDGRUPO",
         {"01 - IRPJ", "02 - IRRF", "03 - IPI", "04 - IOF", "05 - CSLL", "06 - PIS/PASEP", "07 - COFINS", "08 - CMPF",
          "09 - CIDE", "10 - RET/Patrimônio de Afetação", "11 - CSRF", "12 - COSIRF"}},
        {"EDSITUACAO",
         {"0 - Normal", "1 - Extinção", "2 - Fusão", "3 - Incorporação/Incorporada", "4 - Incorporação/Incorporadora",
          "5 - Cisão Total", "6 - Cisão Parcial"}},
        {"EDPERIODO",
         {"D - Diário", "S - Semanal", "X - Decendial", "Q - Quinzenal", "M - Mensal", "T - Trimestral", "A - Anual",
          "U - Quadrimestral", "B - Bimestral", "E - Semestral"}},
        {"EDFORMALIZA",
         {"1 - Processo Adiministrativo", "2 - Processo Judicial", "3 - Dcomp",
          "4 - Dcomp com Direito Creditório Reconhecido em Processo"}},
        {"EDMEDIDAJUDICIAL",
         {"0 - Não se aplica", "1 - Liminar em Mandado de Segurança", "2 - Antecipação de Tutela",
          "3 - Liminar em Medida Cautelar", "4 - Outros"}},
        {"EDTIPOCREDITO",
         {"01 - Ressarcimento do IPI", "02 - IRPJ Saldo Negativo Per.Anteriores-Próprio",
          "03 - IRPJ Saldo Negativo Per.Anteriores-Sucedida", "04 - CSLL Saldo Negativo Per.Anteriores-Próprio",
          "05 - CSLL Saldo Negativo Per.Anteriores-Sucedida", "06 - IRRF Cooperativas de Trabalho",
          "07 - IRRF Juros sobre o Capital Próprio", "08 - Créditos de Contribuição para o PIS/PASEP",
          "09 - Créditos da Cofins", "11 - Outros"}},
    };
    for (const auto& [name, items] : tables)
        if (field.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return items;
    return {};
}

// ---------------------------------------------------------------- shared routines

QString TdmCtb::RetornaLFHistoricoContabil(const QString&, const QString& operacao, const QString& emitente,
                                           const QString& documento)
{
    // The wording depends on two things: the kind of operation, which decides whether the issuer
    // is looked up as a supplier or as a customer, and the style set for the tax books. The first
    // argument has no name and plays no part.
    const QString tipo = ug::TipoOperacao(operacao);
    const QString estilo = ug::dmGlobal->HistoricoLivroFiscal();
    const ug::Params issuer{{QStringLiteral("e"), emitente}};
    if (emitenteFornecedor(tipo)) {
        const QString nome = ug::CarregaDado(QStringLiteral("fnome"), QStringLiteral("augc0501"),
                                             QStringLiteral("Where fCod = :e"), issuer);
        // Style "T" is the short form, document 123 giving "123 - " and the name. Every other
        // style gets the long text with the supplier's code.
        if (estilo == u"T")
            return documento + QStringLiteral(" - ") + nome;
        return QStringLiteral("NF de Entrada No ") + documento + QStringLiteral(" Fornecedor ") + emitente
               + QStringLiteral(" - ") + nome;
    }
    // A lambda, so that the customer is read from the database only in the branches that print the
    // name.
    auto cliente = [&] {
        return ug::CarregaDado(QStringLiteral("Nome"), QStringLiteral("Augc0301"), QStringLiteral("Where Codigo_Cliente = :e"),
                               issuer);
    };
    if (estilo == u"T")
        return documento + QStringLiteral(" - ") + cliente();
    if (estilo == u"C")
        return QStringLiteral("NF de Saída No ") + documento + QStringLiteral(" Cliente ") + emitente
               + QStringLiteral(" - ") + cliente();
    // Reached only when the style is neither "T" nor "C". These kinds get the bare document
    // number, without searching for due dates.
    if (tipo == u"6" || tipo == u"8" || tipo == u"9")
        return QStringLiteral("Documento Nº ") + documento;
    const ug::Params byDoc{{QStringLiteral("d"), documento}, {QStringLiteral("e"), emitente}};
    const QString venda = QStringLiteral("N/Venda NF ") + documento;
    // Exactly one instalment due on its day of issue: a single date is added. This test comes
    // first, so it wins even when the document also has instalments due later.
    if (ug::ContadorDados(QStringLiteral("numero_documento"), QStringLiteral("acrc5001"), documento,
                          QStringLiteral(" and data_vencimento=data_emissao"))
        == 1)
        return venda + QStringLiteral(" Vcto ")
               + ug::CarregaDado(QStringLiteral("data_vencimento"), QStringLiteral("acrc5001"),
                                 QStringLiteral("where numero_documento = :d and codigo_cliente = :e"), byDoc);
    // One or more instalments due on a day other than that of issue: all the due dates found are
    // listed, separated by " ; ".
    if (ug::ContadorDados(QStringLiteral("numero_documento"), QStringLiteral("acrc5001"), documento,
                          QStringLiteral(" and data_vencimento<>data_emissao"))
        >= 1)
        return venda + QStringLiteral(" Vcto ")
               + ug::CarregaVariosDados(QStringLiteral("data_vencimento"), QStringLiteral("acrc5001"),
                                        QStringLiteral("where numero_documento = :d and codigo_cliente = :e"),
                                        QStringLiteral(" ; "), byDoc);
    // No due date is added when no instalment was found, or when two or more are all due on their
    // day of issue.
    return venda;
}

// The discharge account is bound to DCCODIGO. When the entry has no value in that currency the
// query is left open and empty, so callers must test for a row.
void TdmCtb::CarregaVariacaoLancamento(int sequencia, int contaDescarga, const QString& moeda)
{
    quCtbLancVar.close();
    quCtbLancVar.setParam(QStringLiteral("Seq"), sequencia);
    quCtbLancVar.setParam(QStringLiteral("Moeda"), moeda);
    quCtbLancVar.setParam(QStringLiteral("Conta"), contaDescarga);
    quCtbLancVar.open();
}

void TdmCtb::CarregaContasDescarga(int conta)
{
    // The chart window types its discharge accounts here too: a typed one is saved
    // first, and a refused one stops the reload.
    ug::SalvarAlteracoes(quCtbCtaDesc);
    quCtbCtaDesc.close();
    // The company is the active one at the time of the call, unlike CarregaCtbConta(), which is
    // told by its caller which one to read.
    quCtbCtaDesc.setParam(QStringLiteral("conta"), conta);
    quCtbCtaDesc.setParam(QStringLiteral("empresa"), ug::dmGlobal->iEmpresaAtiva);
    quCtbCtaDesc.open();
}

void TdmCtb::CarregaCtbHistorico(int codigo)
{
    quCtbHistorico.close();
    // Replaces the select that finds no rows and stays in force afterwards: a plain reopen reads
    // the last code again. The parameter belongs to this text, so it is set after it.
    quCtbHistorico.setSql(QStringLiteral("select * from ACBC16HC where hcCodigo = :codigo"));
    quCtbHistorico.setParam(QStringLiteral("codigo"), codigo);
    quCtbHistorico.open();
}

// Both parameters are set at each call, so nothing of the account read before remains. The company
// may differ from the active one.
void TdmCtb::CarregaCtbConta(int codigoConta, int empresa)
{
    quCtbContas.close();
    quCtbContas.setParam(QStringLiteral("empresaativa"), empresa);
    quCtbContas.setParam(QStringLiteral("codigoconta"), codigoConta);
    quCtbContas.open();
}

// The sign is taken after Trunc2Casas(), so a remainder below a cent does not count: 150.00 gives
// "D", -0.01 gives "C", and 0.004 gives a blank, as zero does. The blank keeps the result one
// character wide.
QString RetornaIDSaldo(ctb::Currency saldo)
{
    const ctb::Currency t = ug::Trunc2Casas(saldo);
    return t.sign() > 0 ? QStringLiteral("D") : t.sign() < 0 ? QStringLiteral("C") : QStringLiteral(" ");
}

// Two blanks for each level and one more: level 0 gives 1, level 1 gives 3, level 3 gives 7. A
// negative level is answered apart, since the formula would ask for a negative length.
QString RetornaIdentacaoConta(int nivel) { return nivel < 0 ? QString() : QString(2 * nivel + 1, u' '); }

}  // namespace ctb::frame
