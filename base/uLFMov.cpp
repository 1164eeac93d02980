/*
 * Defines the fiscal book line's dataset over ALFM2001 and the rules that run while a line is
 * typed, saved or deleted. DefinirLFMov builds the fields and SQL from one column table and hangs
 * the quLFMov handlers on the query; CarregaLFMovimento then loads one line by its code. Changing
 * a field fills in what depends on it, the before handlers refuse or complete the line, and the
 * after handlers write the audit entry and commit. They all share dmGlobal: its connection, active
 * company and quLFMov query. A refusal travels as an exception, so code placed after a failing
 * check does not run.
 */
#include "uLFMov.h"

#include "Abort.h"
#include "DataSet.h"
#include "Field.h"
#include "Query.h"
#include "Statement.h"
#include "TavoCpr70.h"
#include "Udatamod.h"
#include "uBloqueio.h"
#include "uDados.h"
#include "uFreteLivro.h"
#include "uModeloLivro.h"
#include "uLancamento.h"
#include "uLog.h"
#include "uMensagens.h"
#include "uRegistro.h"
#include "uValores.h"

namespace ug {

using namespace ctb::db;

namespace {

// One column as DefinirLFMov needs it: size is the length of a text and stays 0 for the other
// types, numerics getting their four places there.
struct Coluna {
    const char* name;
    FieldType type;
    int size = 0;
};

// Every column of ALFM2001, in the table's order.
const Coluna kColunas[] = {
    {"CODIGO", FieldType::Integer},          {"FMNFCODIGO", FieldType::Integer},
    {"FMAGRUPA", FieldType::Integer},        {"FILIAL", FieldType::String, 2},
    {"OPERACAO", FieldType::String, 5},      {"EMITENTE", FieldType::String, 5},
    {"CODIGO_FISCAL", FieldType::String, 5}, {"SERIE", FieldType::String, 2},
    {"NUMERO_DOCUMENTO", FieldType::String, 6}, {"DATA_MOV_ENT", FieldType::Date},
    {"DATA_DOC_FIS", FieldType::Date},       {"TIPO_MOVIMENTO_ESC", FieldType::String, 1},
    {"FMCANCELADO", FieldType::String, 1},   {"VALOR_CONTABIL", FieldType::Numeric},
    {"BASE_CALCULO", FieldType::Numeric},    {"ALIQ_ICMS", FieldType::Numeric},
    {"VL_ICMS", FieldType::Numeric},         {"VL_ISENTO", FieldType::Numeric},
    {"VL_OUTRAS", FieldType::Numeric},       {"BASE_CALCULO_IPI", FieldType::Numeric},
    {"ALIQ_IPI", FieldType::Numeric},        {"VALOR_IPI", FieldType::Numeric},
    {"FMIPIVALOROBS", FieldType::Numeric},   {"ISENTO_IPI", FieldType::Numeric},
    {"OUTRAS_IPI", FieldType::Numeric},      {"ESTADO", FieldType::String, 2},
    {"A_NF", FieldType::String, 6},          {"AUX1", FieldType::String, 5},
    {"AUX2", FieldType::Numeric},            {"RBASE_SUBSTITUICAO", FieldType::Numeric},
    {"RICMS_SUBSTITUICAO", FieldType::Numeric}, {"RAUX1", FieldType::Numeric},
    {"IAUX2", FieldType::Integer},           {"SAUX3", FieldType::String, 400},
    {"CODIGO_MSG", FieldType::String, 3},    {"CODIGO_CONTABIL", FieldType::Integer},
    {"LCSEQUENCIA", FieldType::Integer},     {"FMHISTORICOISS", FieldType::String, 200},
    {"FMHISTORICO", FieldType::String, 400}, {"HCCODIGO", FieldType::Integer},
    {"CRCODIGO", FieldType::String, 6},      {"ESPECIE", FieldType::String, 3},
    {"FMICMSDIFERENCIAL", FieldType::Numeric}, {"FMOBSERVACAO", FieldType::String, 500},
    {"FMNFEDOCUMENTO", FieldType::String, 10}, {"FMFRETE", FieldType::String, 2},
    {"FMNFESERIE", FieldType::String, 3},    {"FMMODELO", FieldType::String, 2},
    {"FMPISALIQ", FieldType::Numeric},       {"FMPISBC", FieldType::Numeric},
    {"FMPISVLR", FieldType::Numeric},        {"FMCOFINSALIQ", FieldType::Numeric},
    {"FMCOFINSBC", FieldType::Numeric},      {"FMCOFINSVLR", FieldType::Numeric},
    {"FMINDNATFRT", FieldType::String, 1},   {"FMCSTICMS", FieldType::String, 3},
    {"GIAVALORAJUSTES", FieldType::Numeric}, {"GIAVALOROUTRAS", FieldType::Numeric},
    {"FMVALORICMSUFDEST", FieldType::Numeric}, {"FMVALORICMSUFREMET", FieldType::Numeric},
    {"FMVALORFCPICMS", FieldType::Numeric},  {"FMVALORFCPST", FieldType::Numeric},
    {"FMBASEFCPST", FieldType::Numeric},     {"FMOBSSPED", FieldType::String, 400},
    {"OFCODIGOITEM", FieldType::String, 5},   {"FMCODSITUACAO", FieldType::String, 2},
};

QString nome(const char* n) { return QString::fromLatin1(n); }

void evento(DataSet& d, const char* e) { HalvDevVerificarEvento(d, QString::fromLatin1(e)); }

void registrar(const QString& acao, const QString& detalhe)
{
    GravaLog(dmGlobal->IbUserName, acao, detalhe, QStringLiteral("ALFM2001"));
}

// T2(rate / 100 × base) into the tax, when the rate is above 0.
void calcularImposto(DataSet& d, const char* base, const char* aliquota, const char* imposto)
{
    // A rate of zero or less leaves the tax as it stands, so an amount typed by hand survives when
    // there is no rate to compute it from.
    const ctb::Scaled a = d.fieldByName(nome(aliquota)).asScaled();
    if (a.sign() <= 0)
        return;
    // Two four-place values multiplied have at most eight decimals, and ten after the division by
    // 100, so twelve places lose nothing before Trunc2Casas. Base 1234.56 at 18: 22222.08 / 100 =
    // 222.2208, which is what Trunc2Casas receives.
    const ctb::Scaled exato = ctb::Scaled::divide(a * d.fieldByName(nome(base)).asScaled(), ctb::Scaled::fromInt(100),
                                                  12, ctb::RoundMode::TowardZero);
    d.fieldByName(nome(imposto)).setValue(Trunc2Casas(exato));
}

// In the item-level mode a converted document is in the book under its own book
// document: a line typed for it (same model, series, number, partner and
// operation) would put it there twice. Saved only when the user says so; "Não"
// is the default and the answer of a question left unanswered.
void conferirDocumentoConvertido(DataSet& d)
{
    // A line that has its own FMNFCODIGO comes from a document, so the question is only for lines
    // without one (null or 0), and only in mode "O".
    const Field& documento = d.fieldByName(QStringLiteral("FMNFCODIGO"));
    if (dmGlobal->ModoLFOperacaoItem() != u"O" || (!documento.isNull() && documento.asInteger() != 0))
        return;
    auto texto = [&](const char* n) { return d.fieldByName(QLatin1String(n)).asString().trimmed(); };
    // The join drops book lines without a document, leaving converted ones only. The document's
    // model counts first and the book line's own when that is blank. "is distinct from" keeps a
    // line being edited from matching itself, and unlike <> it still matches the stored lines when
    // :codigo is null.
    Statement s(dmGlobal->Database1,
                QStringLiteral("select first 1 1 from ALFM2001 L join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO "
                               "where L.IAUX2 = :empresa and L.NUMERO_DOCUMENTO = :numero and L.SERIE = :serie and "
                               "L.EMITENTE = :emitente and L.OPERACAO = :operacao and "
                               "coalesce(nullif(trim(D.FMNFMODELO), ''), trim(L.FMMODELO)) = :modelo and "
                               "L.CODIGO is distinct from cast(:codigo as integer)"));
    s.setParams({{QStringLiteral("empresa"), dmGlobal->iEmpresaAtiva},
                 {QStringLiteral("numero"), texto("NUMERO_DOCUMENTO")},
                 {QStringLiteral("serie"), texto("SERIE")},
                 {QStringLiteral("emitente"), texto("EMITENTE")},
                 {QStringLiteral("operacao"), texto("OPERACAO")},
                 {QStringLiteral("modelo"), texto("FMMODELO")},
                 {QStringLiteral("codigo"), d.fieldByName(QStringLiteral("CODIGO")).value()}});
    s.execute();
    // One row is enough, and the statement is closed before the question, so no cursor stays open
    // while the user decides.
    const bool convertido = s.fetch();
    s.close();
    // Anything but "Sim" raises Abort, which leaves quLFMovBeforePost and so stops the save.
    if (convertido
        && MostraPergunta(QStringLiteral("O documento %1 série %2, modelo %3, do emitente %4 e operação %5 já está no "
                                         "livro fiscal, convertido do faturamento. Gravado também este lançamento, o "
                                         "documento estará duas vezes nos livros, nas apurações e nos arquivos. Deseja "
                                         "gravá-lo mesmo assim?")
                              .arg(texto("NUMERO_DOCUMENTO"), texto("SERIE"), texto("FMMODELO"), texto("EMITENTE"),
                                   texto("OPERACAO")),
                          {QStringLiteral("Não"), QStringLiteral("Sim")}, u"Não")
               != u"Sim")
        throw ctb::Abort();
}

// "... do documento "123" ..."
QString doDocumento(DataSet& d)
{
    // Starts with a space and ends without one, to sit between two pieces: "Série" + this + " não
    // informada." reads: Série do documento "123" não informada.
    return QStringLiteral(" do documento \"") + d.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString() + u'"';
}

// Whether the line's emitter is a supplier: by the movement, else by the
// operation's type.
bool emitenteEhFornecedor(DataSet& d)
{
    // "E" and "S" settle it; a blank movement or another one, such as the "C" that
    // quLFMovBeforePost keeps, falls to the operation.
    const QString movimento = d.fieldByName(QStringLiteral("TIPO_MOVIMENTO_ESC")).asString();
    if (movimento == u"E")
        return true;
    if (movimento == u"S")
        return false;
    return EmitenteFornecedor(TipoOperacao(d.fieldByName(QStringLiteral("OPERACAO")).asString()));
}

}  // namespace

// The date that decides the line's place in the book: the document's for an outgoing movement
// ("S"), the entry's for any other, blank included. With `guardado` both the movement and the date
// come from the old values, so a line changed from "E" to "S" yields its stored entry date on one
// call and its new document date on the other.
QDate DiaNoLivro(const DataSet& d, bool guardado)
{
    auto valor = [&](const char* n) {
        const Field& f = d.fieldByName(nome(n));
        return guardado ? f.oldValue() : f.value();
    };
    const bool saida = valor("TIPO_MOVIMENTO_ESC").asString().trimmed().toUpper() == u"S";
    return valor(saida ? "DATA_DOC_FIS" : "DATA_MOV_ENT").asDate();
}

// Sets up the query once, before it is opened. The order matters: fields are created first,
// because the handlers and formats below find them by name, and the SQL is built from the same
// list, so a column added to kColunas reaches the select, insert, update and refresh together.
void DefinirLFMov(Query& q)
{
    QStringList colunas;
    for (const Coluna& c : kColunas) {
        // Numerics carry four decimals although they show two, so a stored 0.1234 appears as 0.12
        // without losing the rest.
        Field& f = q.addField(nome(c.name), c.type, c.size, c.type == FieldType::Numeric ? 4 : 0);
        if (c.type == FieldType::Numeric)
            f.setDisplayFormat(QStringLiteral("###,###,##0.00"));
        colunas << f.fieldName();
    }
    q.fieldByName(QStringLiteral("CODIGO")).setRequired(true);
    for (const char* d : {"DATA_MOV_ENT", "DATA_DOC_FIS"})
        q.fieldByName(nome(d)).setDisplayFormat(QStringLiteral("dd/mm/yy"));
    // Chosen from lists such as "E - Entrada": the code before the dash is kept.
    for (const char* c : {"TIPO_MOVIMENTO_ESC", "FMINDNATFRT"})
        q.fieldByName(nome(c)).onSetText = [](Field& f, const QString& texto) {
            // "E - Entrada" becomes "E"; a text without the dash, such as "E", is kept whole.
            // Blank becomes null rather than an empty text.
            const QString codigo = texto.section(QStringLiteral(" - "), 0, 0).trimmed();
            codigo.isEmpty() ? f.clear() : f.setValue(codigo);
        };
    // The freight's list shows the electronic invoice's codes; the line keeps the
    // book's own (uFreteLivro.h), which the conversions write and record 70 reads.
    Field& frete = q.fieldByName(QStringLiteral("FMFRETE"));
    frete.onSetText = [](Field& f, const QString& texto) {
        if (texto.trimmed().isEmpty())
            return f.clear();
        // An unknown freight must not get past the warning: the line after it dereferences the
        // optional, so it relies on MostraAviso with true raising.
        const std::optional<QString> codigo = CodigoFrete(texto);
        if (!codigo)
            MostraAviso(QStringLiteral("Tipo de Frete inválido: ") + texto + u'.', true);
        f.setValue(*codigo);
    };
    frete.onGetText = [](Field& f, QString& texto, bool) { texto = f.isNull() ? QString() : TextoFrete(f.asString()); };
    // The model as the declaration files code it: "1" typed is "01" (uModeloLivro.h).
    q.fieldByName(QStringLiteral("FMMODELO")).onSetText = [](Field& f, const QString& texto) {
        const QString modelo = CodigoModelo(texto);
        modelo.isEmpty() ? f.clear() : f.setValue(modelo);
    };
    // Added after `colunas` was gathered, so the two calculated fields never enter the SQL;
    // quLFMovCalcFields fills them.
    q.addCalculatedField(QStringLiteral("EmitenteNome"), FieldType::String, 60);
    q.addCalculatedField(QStringLiteral("EmitenteContaContabil"), FieldType::String, 20);

    // The parameter name :Codigo is the one CarregaLFMovimento sets; changing it here means
    // changing it there.
    const QString select = QStringLiteral("select ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" from ALFM2001 ");
    q.setSql(select + QStringLiteral("where CODIGO = :Codigo"));
    QStringList sets, valores;
    // FILIAL gives "FILIAL = :FILIAL" for the update and ":FILIAL" for the insert, in the same
    // order as the column list, which the insert depends on.
    for (const QString& c : colunas) {
        sets << c + QStringLiteral(" = :") + c;
        valores << u':' + c;
    }
    // Update and delete find the row by OLD_CODIGO, the key as it was read, since the update also
    // writes CODIGO itself. The last statement reads one row back by its current key.
    q.setUpdateSql({QStringLiteral("update ALFM2001 set ") + sets.join(QStringLiteral(", "))
                        + QStringLiteral(" where CODIGO = :OLD_CODIGO"),
                    QStringLiteral("insert into ALFM2001 (") + colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (")
                        + valores.join(QStringLiteral(", ")) + u')',
                    QStringLiteral("delete from ALFM2001 where CODIGO = :OLD_CODIGO"),
                    select + QStringLiteral("where CODIGO = :CODIGO")});

    // Base and rate each have a handler, so a tax is worked out again whichever of the two is
    // typed last.
    q.onNewRecord = quLFMovNewRecord;
    q.fieldByName(QStringLiteral("EMITENTE")).onChange = quLFMovEMITENTEChange;
    q.fieldByName(QStringLiteral("OPERACAO")).onChange = quLFMovOPERACAOChange;
    q.fieldByName(QStringLiteral("BASE_CALCULO")).onValidate = quLFMovBASE_CALCULOValidate;
    q.fieldByName(QStringLiteral("ALIQ_ICMS")).onValidate = quLFMovALIQ_ICMSValidate;
    q.fieldByName(QStringLiteral("BASE_CALCULO_IPI")).onValidate = quLFMovBASE_CALCULO_IPIValidate;
    q.fieldByName(QStringLiteral("ALIQ_IPI")).onValidate = quLFMovALIQ_IPIValidate;
    q.beforePost = quLFMovBeforePost;
    q.afterPost = quLFMovAfterPost;
    q.beforeDelete = quLFMovBeforeDelete;
    q.afterDelete = quLFMovAfterDelete;
    q.onCalcFields = quLFMovCalcFields;
    // Before post reads the company dataset: it is open whenever a line is.
    q.beforeOpen = [](DataSet& d) {
        dmGlobal->AbreEmpresa();
        Log(QStringLiteral("[quLFMovOpen]"), QStringLiteral("***INICIO"));
        // The cast holds because this handler is set on a Query only; do not reuse it on another
        // kind of DataSet.
        Log(QStringLiteral("[quLFMovOpen]"), GetSQLtextComParametros(static_cast<Query&>(d)));
    };
    q.afterOpen = [](DataSet&) { Log(QStringLiteral("[quLFMovOpen]"), QStringLiteral("***FIM")); };
}

// Fills a new line with its code, company, branch, today's dates and zeros. The code is drawn from
// the generator at once, outside any rollback, so a line that is cancelled leaves a gap in the
// numbering; nothing may assume the codes are consecutive.
void quLFMovNewRecord(DataSet& d)
{
    try {
        // From the generator every writer of book lines draws from, so the code shows at once.
        d.fieldByName(QStringLiteral("CODIGO"))
            .setValue(dmGlobal->Database1.scalar(QStringLiteral("select gen_id(GEN_FMCODIGO, 1) from rdb$database")));
        d.fieldByName(QStringLiteral("AUX1")).setValue(QStringLiteral("IMP"));
        d.fieldByName(QStringLiteral("IAUX2")).setValue(dmGlobal->iEmpresaAtiva);
        d.fieldByName(QStringLiteral("FILIAL")).setValue(dmGlobal->sFilial);
        d.fieldByName(QStringLiteral("DATA_MOV_ENT")).setValue(QDate::currentDate());
        d.fieldByName(QStringLiteral("DATA_DOC_FIS")).setValue(QDate::currentDate());
        // Zeros instead of nulls in each stored numeric; calculated fields are skipped, and
        // integers are not covered, which is why LCSEQUENCIA is set by itself.
        for (Field* f : d.fields())
            if (f->dataType() == FieldType::Numeric && !f->isCalculated())
                f->setValue(0);
        d.fieldByName(QStringLiteral("LCSEQUENCIA")).setValue(0);
        d.fieldByName(QStringLiteral("FMCANCELADO")).setValue(QStringLiteral("N"));
    } catch (const ctb::Abort&) {
        // An Abort passes through as it is, so the general message below does not cover it.
        throw;
    } catch (const std::exception&) {
        MostraAviso(QStringLiteral("Não foi possível inserir registro."), true);
    }
    evento(d, "ONNEWRECORD");
}

// Checks the typed code against the supplier table or the client table, chosen by the type of the
// line's operation. Blank is accepted here and refused only when the line is saved.
void quLFMovEMITENTEChange(Field& f)
{
    const QString codigo = f.asString();
    if (codigo.trimmed().isEmpty())
        return;
    DataSet& d = f.dataSet();
    // The typed code stays when it is unknown; the warning stops the rule.
    if (EmitenteFornecedor(TipoOperacao(d.fieldByName(QStringLiteral("OPERACAO")).asString()))) {
        if (ContadorDados(QStringLiteral("FCOD"), QStringLiteral("AUGC0501"), codigo) == 0)
            MostraAviso(QStringLiteral("Fornecedor Inválido \"") + codigo + QStringLiteral("\"."), true);
    } else if (ContadorDados(QStringLiteral("CODIGO_CLIENTE"), QStringLiteral("AUGC0301"), codigo) == 0) {
        MostraAviso(QStringLiteral("Cliente Inválido \"") + codigo + QStringLiteral("\"."), true);
    }
}

// Brings the fiscal code and the ledger account from the operation's record. The two are treated
// differently: the fiscal code always follows the operation, and is cleared when the record has
// none, while the account is filled only if null or 0. A blank operation changes neither.
void quLFMovOPERACAOChange(Field& f)
{
    if (f.asString().trimmed().isEmpty())
        return;
    DataSet& d = f.dataSet();
    const Params p{{QStringLiteral("op"), f.value()}};
    const QString cfop =
        CarregaDado(QStringLiteral("COD_NATUREZA"), QStringLiteral("AFVC0901"), QStringLiteral("where COD_OP = :op"), p);
    Field& fiscal = d.fieldByName(QStringLiteral("CODIGO_FISCAL"));
    cfop.isEmpty() ? fiscal.clear() : fiscal.setValue(cfop);
    // An account the line already has, typed or earlier, is kept.
    Field& conta = d.fieldByName(QStringLiteral("CODIGO_CONTABIL"));
    if (conta.isNull() || conta.asInteger() == 0)
        conta.setValue(CarregaNumeroInteiro(QStringLiteral("CTA_CONTABIL"), QStringLiteral("AFVC0901"),
                                            QStringLiteral("where COD_OP = :op"), p));
}

// With a base typed first and the rate still 0 nothing is computed; the rate typed next gives the
// tax, and a later change of base redoes it.
void quLFMovBASE_CALCULOValidate(Field& f) { calcularImposto(f.dataSet(), "BASE_CALCULO", "ALIQ_ICMS", "VL_ICMS"); }
void quLFMovALIQ_ICMSValidate(Field& f) { calcularImposto(f.dataSet(), "BASE_CALCULO", "ALIQ_ICMS", "VL_ICMS"); }
void quLFMovBASE_CALCULO_IPIValidate(Field& f)
{
    calcularImposto(f.dataSet(), "BASE_CALCULO_IPI", "ALIQ_IPI", "VALOR_IPI");
}
void quLFMovALIQ_IPIValidate(Field& f) { calcularImposto(f.dataSet(), "BASE_CALCULO_IPI", "ALIQ_IPI", "VALOR_IPI"); }

// Checks and completes the line before it is stored. The required fields come first, then the
// duplicate question, then the values filled in from tables, and the lock last, so that the user
// is asked about a duplicate only for a line with its key fields present. A check that raises
// keeps the line from being saved.
void quLFMovBeforePost(DataSet& d)
{
    // The company is stamped again at each save, so an edited line belongs to the company active
    // now, as long as its record is loaded.
    if (dmGlobal->quEmpresa.isActive() && !dmGlobal->quEmpresa.isEmpty())
        d.fieldByName(QStringLiteral("IAUX2")).setValue(dmGlobal->iEmpresaAtiva);
    auto vazio = [&](const char* n) { return d.fieldByName(nome(n)).asString().trimmed().isEmpty(); };
    // Comes first because the messages after it quote the document number.
    if (vazio("NUMERO_DOCUMENTO"))
        MostraAviso(QStringLiteral("Documento não informado."), true);
    if (d.fieldByName(QStringLiteral("BASE_CALCULO")).asScaled().sign() < 0)
        MostraAviso(QStringLiteral("Base de Cálculo") + doDocumento(d) + QStringLiteral(" Inválida."), true);
    if (d.fieldByName(QStringLiteral("DATA_DOC_FIS")).isNull())
        MostraAviso(QStringLiteral("Data") + doDocumento(d) + QStringLiteral(" não informado."), true);
    if (vazio("SERIE"))
        MostraAviso(QStringLiteral("Série") + doDocumento(d) + QStringLiteral(" não informada."), true);
    // The model is the key of the declaration files (SINTEGRA, SPED): a typed line
    // cannot be converted again to get one, so it is asked for here. The
    // conversions write around this rule (their model comes from the invoice).
    if (vazio("FMMODELO"))
        MostraAviso(QStringLiteral("Modelo") + doDocumento(d) + QStringLiteral(" não informado."), true);
    if (vazio("ESTADO"))
        MostraAviso(QStringLiteral("Estado") + doDocumento(d) + QStringLiteral(" não informado."), true);
    if (vazio("EMITENTE"))
        MostraAviso(QStringLiteral("Cliente ou Fornecedor") + doDocumento(d) + QStringLiteral("  não informado."), true);
    // Its query compares number, series, partner and model, which the checks above have made sure
    // are not blank.
    conferirDocumentoConvertido(d);

    Field& tipo = d.fieldByName(QStringLiteral("TIPO_MOVIMENTO_ESC"));
    // Whatever was typed, the movement is taken from the fiscal code's record, and "S" stands in
    // when that has none: a line typed "E" whose code is not registered is stored as "S". Only "C"
    // is kept as it is.
    if (tipo.asString() != u"C") {
        const QString registro = CarregaDado(QStringLiteral("ENTRADA_SAIDA"), QStringLiteral("ALFC2101"),
                                             QStringLiteral("where CODIGO_OPERACAO = :c"),
                                             {{QStringLiteral("c"), d.fieldByName(QStringLiteral("CODIGO_FISCAL")).value()}})
                                     .toUpper()
                                     .trimmed();
        tipo.setValue(registro.isEmpty() ? QStringLiteral("S") : registro);
    }
    // Tried again at the save for a line still without an account, for instance when the operation
    // was set before its record had one.
    Field& conta = d.fieldByName(QStringLiteral("CODIGO_CONTABIL"));
    if (conta.isNull() || conta.asInteger() == 0)
        conta.setValue(CarregaNumeroInteiro(QStringLiteral("CTA_CONTABIL"), QStringLiteral("AFVC0901"),
                                            QStringLiteral("where COD_OP = :op"),
                                            {{QStringLiteral("op"), d.fieldByName(QStringLiteral("OPERACAO")).value()}}));
    // Read with the line's movement as it will be stored.
    VerificarBloqueioLinha(d);
    evento(d, "BEFOREPOST");
}

// The audit line goes before the commit, so that it is made durable with the line.
void quLFMovAfterPost(DataSet& d)
{
    // New and edited lines are logged with the same words; the code tells which line it was.
    registrar(QStringLiteral("Alterou Movimento do LF:") + d.fieldByName(QStringLiteral("CODIGO")).asString(),
              QStringLiteral("Em/DtDoc/Op/Val:") + d.fieldByName(QStringLiteral("EMITENTE")).displayText() + u'/'
                  + d.fieldByName(QStringLiteral("DATA_DOC_FIS")).displayText() + u'/'
                  + d.fieldByName(QStringLiteral("BASE_CALCULO")).displayText());
    // Commits but keeps the transaction's context, so open datasets are not closed. What the event
    // below writes comes after this commit and is not covered by it.
    dmGlobal->IBTransaction1().commitRetaining();
    evento(d, "AFTERPOST");
}

void quLFMovBeforeDelete(DataSet& d)
{
    // Tested before the event, so a line in a locked period never reaches it.
    VerificarBloqueioLinha(d);
    evento(d, "BEFOREDELETE");
}

void quLFMovAfterDelete(DataSet& d)
{
    // Written before the commit, as in quLFMovAfterPost, so the deletion and its audit entry
    // become durable together.
    registrar(QStringLiteral("Deletou Movimento do Livro Fiscal"), QString());
    dmGlobal->IBTransaction1().commitRetaining();
    evento(d, "AFTERDELETE");
}

// Looks up the partner's name and ledger account for display, with one query for each calculation
// of a line that has a partner. A blank or unknown partner returns without setting either field.
void quLFMovCalcFields(DataSet& d)
{
    const QString codigo = d.fieldByName(QStringLiteral("EMITENTE")).asString();
    if (codigo.trimmed().isEmpty())
        return;
    const bool fornecedor = emitenteEhFornecedor(d);
    // Both pairs list the name first and the account second, because the values are read below by
    // position.
    const auto par = fornecedor ? std::pair(QStringLiteral("FNOME, FCTACTB"), QStringLiteral("from AUGC0501 where FCOD = :c"))
                                : std::pair(QStringLiteral("NOME, CONTA_CONTABIL"),
                                            QStringLiteral("from AUGC0301 where CODIGO_CLIENTE = :c"));
    Statement s(dmGlobal->Database1, QStringLiteral("select ") + par.first + u' ' + par.second);
    s.setParam(QStringLiteral("c"), codigo);
    s.execute();
    if (!s.fetch())
        return;
    d.fieldByName(QStringLiteral("EmitenteNome")).setValue(s.value(0));
    d.fieldByName(QStringLiteral("EmitenteContaContabil")).setValue(s.value(1));
}

// Raises Abort when the line's day in the book is locked, and on an existing line also when its
// stored day is. Without the second test a line could be moved out of a closed month: from a
// locked day in January to an open one in February, the new day passes but the old one stops it. A
// new line has no stored day, so its current one stands for both, and equal days are asked about
// only once.
void VerificarBloqueioLinha(const DataSet& d)
{
    const QDate dia = DiaNoLivro(d, false);
    const QDate guardado = d.state() == DataSetState::Insert ? dia : DiaNoLivro(d, true);
    if (VerificaBloqueioAlteracao(dia, QStringLiteral("LF"))
        || (guardado != dia && VerificaBloqueioAlteracao(guardado, QStringLiteral("LF"))))
        throw ctb::Abort();
}

// Positions dmGlobal->quLFMov on one book line; a code that does not exist leaves the query open
// and empty. "ISS" goes to a separate loader held in dmGlobal, and nothing happens when none is
// set.
void CarregaLFMovimento(int codigo, const QString& tipo)
{
    if (tipo == u"ISS") {
        if (dmGlobal->CarregaLFMovISS)
            dmGlobal->CarregaLFMovISS(codigo);
        return;
    }
    Query& q = dmGlobal->quLFMov;
    // Closing would drop a typed line without a word: a refused save stops here.
    SalvarAlteracoes(q);
    q.close();
    // The parameter is set while the query is closed and takes effect on open.
    q.setParam(QStringLiteral("Codigo"), codigo);
    q.open();
}

// Computes the differential from the operation's percentage, puts it in the current line and
// returns it. It does not post: the caller must have the line open for editing and save it.
ctb::Currency LFMovICMSDiferencialCorrente()
{
    DataSet& d = dmGlobal->quLFMov;
    const ctb::Scaled p = CarregaNumero(QStringLiteral("OFICMSDIFERENCIAL"), QStringLiteral("AFVC0901"),
                                        QStringLiteral("where COD_OP = :op"),
                                        {{QStringLiteral("op"), d.fieldByName(QStringLiteral("OPERACAO")).value()}});
    ctb::Scaled valor;
    // With no percentage above 0 the result is zero and still overwrites the field, unlike
    // calcularImposto, which leaves the old tax.
    if (p.sign() > 0) {
        const ctb::Scaled base = d.fieldByName(QStringLiteral("BASE_CALCULO")).asScaled();
        const ctb::Scaled contabil = d.fieldByName(QStringLiteral("VALOR_CONTABIL")).asScaled();
        // The calculation base is used when above 0, else the book value, else zero: base 0, book
        // value 1000.00 and 6 percent give 60.00.
        const ctb::Scaled sobre = base.sign() > 0 ? base : contabil.sign() > 0 ? contabil : ctb::Scaled();
        // Multiplied before dividing, so there is a single rounding, at the currency's own scale,
        // with halves going away from zero.
        valor = ctb::Scaled::divide(sobre * p, ctb::Scaled::fromInt(100), ctb::Currency::Scale,
                                    ctb::RoundMode::HalfAwayFromZero);
    }
    const ctb::Currency c = ctb::Currency::fromScaled(valor);
    d.fieldByName(QStringLiteral("FMICMSDIFERENCIAL")).setValue(c);
    return c;
}

}  // namespace ug
