// The withholding dataset quLFRet (ALFM40IC joined with its tax), its grid, the
// withheld total, and the payable or receivable titles made from its rows.
#include "uDataLFRetencao.h"

#include "DbError.h"
#include "Guard.h"
#include "TavoCpr70.h"
#include "Transaction.h"
#include "Udatamod.h"
#include "uCtbDARF.h"
#include "uCtbDatasDARF.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uDataCtbRegras.h"
#include "uLancamento.h"
#include "uMensagens.h"
#include "uRegistroJanelas.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"
#include "uTitulos.h"
#include "uValores.h"

#include <optional>
#include <stdexcept>

namespace ctb::frame {

using namespace ctb::db;

namespace {

// The columns that belong to ALFM40IC itself. Both the select and the update statements are built
// from this list, so a new column goes here and in the declaration in defineLFRet. The tax's
// columns stay out, as they are only read through the join.
const char* const ColunasProprias[] = {"ICCODIGO",   "PGEMITENTE", "PGDOCUMENTO", "PGLOCAL",      "PGSEQUENCIA",
                                       "CREMITENTE", "CRDOCUMENTO", "CRLOCAL",    "CRSEQUENCIA",  "IMCODIGO",
                                       "ICBASECALCULO", "ICALIQUOTA", "ICVALOR",  "ICCONTABILIZAR"};

// The text ends without a condition, and the callers add their own "where". The outer join keeps a
// withholding visible when its tax is not registered; its description and rules are then null.
QString selecao()
{
    QStringList colunas;
    for (const char* c : ColunasProprias)
        colunas << QStringLiteral("ret.") + QString::fromLatin1(c);
    return QStringLiteral("select ") + colunas.join(QStringLiteral(", "))
           + QStringLiteral(", imp.IMDESCRICAO, imp.IMCODIGORECEITA, imp.IMVENCIMENTOID, imp.IMAPURACAOID "
                            "from ALFM40IC ret left outer join ALFC30IM imp on imp.IMCODIGO = ret.IMCODIGO ");
}

// The four conditions of one document, its values bound: a receivable's sequence
// as a number, a payable's as text.
ug::Filtro condicoesDocumento(const QString& Documento, const QString& Emitente, const QString& Sequencia,
                              const QString& Local, const QString& Tipo)
{
    // The text begins with " and", so it has to follow a condition such as "where 1=1". Both sides
    // use the same four parameter names, which lets the callers bind them in one loop. Any type
    // other than "R" is taken as a payable.
    if (Tipo == u"R") {
        bool numero = false;
        const int sequencia = Sequencia.trimmed().toInt(&numero);
        // The warning aborts, so the value 0 that toInt leaves after a failure is not used in the
        // search.
        if (!numero)
            ug::MostraAviso(QStringLiteral("A sequência \"%1\" do título a receber não é um número.").arg(Sequencia),
                            true);
        return {QStringLiteral(" and ret.CRDOCUMENTO = :pDocumento and ret.CREMITENTE = :pEmitente "
                               "and ret.CRSEQUENCIA = :pSequencia and ret.CRLOCAL = :pLocal"),
                {{QStringLiteral("pDocumento"), Documento},
                 {QStringLiteral("pEmitente"), Emitente},
                 {QStringLiteral("pSequencia"), sequencia},
                 {QStringLiteral("pLocal"), Local}}};
    }
    // The payable's sequence is bound as it came: "01" and "1" are different here, while on the
    // receivable side both become 1.
    return {QStringLiteral(" and ret.PGDOCUMENTO = :pDocumento and ret.PGEMITENTE = :pEmitente "
                           "and ret.PGSEQUENCIA = :pSequencia and ret.PGLOCAL = :pLocal"),
            {{QStringLiteral("pDocumento"), Documento},
             {QStringLiteral("pEmitente"), Emitente},
             {QStringLiteral("pSequencia"), Sequencia},
             {QStringLiteral("pLocal"), Local}}};
}

QString texto(const DataSet& d, const char* campo) { return d.fieldByName(QString::fromLatin1(campo)).asString(); }

// ICVALOR := ICALIQUOTA / 100 x ICBASECALCULO, rounded once to four places.
void calcularValor(DataSet& d)
{
    // The division by 100 is done by reading the same digits with two more decimal places, which
    // loses nothing. A rate of 1.5 has the raw value 15000 at four places; at six places that is
    // 0.015, and on a base of 1000 the value is 15. Only the product is rounded.
    const Currency aliquota = d.fieldByName(QStringLiteral("ICALIQUOTA")).asCurrency();
    const Currency base = d.fieldByName(QStringLiteral("ICBASECALCULO")).asCurrency();
    d.fieldByName(QStringLiteral("ICVALOR"))
        .setValue(Currency::multiply(base, Scaled(aliquota.raw(), Currency::Scale + 2), RoundMode::HalfAwayFromZero));
}

// The main program's current payable or receivable, as the withholdings read it.
struct TituloCorrente {
    // tituloCorrente fills these fields by position, so a change of their order here has to be
    // made in both of its returns.
    QString emitente, numero, filial;
    // Kept as a Value because the sequence is text on a payable and a number on a receivable; it
    // goes into the withholding in its own type.
    Value sequencia;
    QDate emissao, vencimento;
    Currency base;
    QString observacao;  // to the forecast and to the DARF's complement
};

// Gives nothing when the dataset is closed or has no row, so each caller has to test the result
// before reading it. The result is a copy: it does not follow the dataset if that moves to another
// title.
std::optional<TituloCorrente> tituloCorrente(bool pagar)
{
    Query& q = pagar ? ug::dmGlobal->quPagarCorrente : ug::dmGlobal->quReceberCorrente;
    if (!q.isActive() || q.isEmpty())
        return std::nullopt;
    auto f = [&](const char* nome) -> const Field& { return q.fieldByName(QString::fromLatin1(nome)); };
    // The two title tables name the same facts differently. This is the one place that maps them,
    // so the rest of the code can treat both sides alike.
    if (pagar)
        return TituloCorrente{f("CODIGO_FORNECEDOR").asString(), f("NUMERO_DOCUMENTO").asString(),
                              f("PGLOCAL").asString(),           f("SEQUENCIA_DOCUMENTO").value(),
                              f("DATA_EMISSAO").asDate(),        f("DATA_VCTO").asDate(),
                              f("PGVALORORIGINAL").asCurrency(), f("OBSERVACAO").asString()};
    return TituloCorrente{f("CODIGO_CLIENTE").asString(), f("NUMERO_DOCUMENTO").asString(),
                          f("CODIGO_FILIAL").asString(),  f("SEQUENCIA").value(),
                          f("DATA_EMISSAO").asDate(),     f("DATA_VENCIMENTO").asDate(),
                          f("PAG10").asCurrency(),        f("OBS10").asString()};
}

// The ellipsis of the tax code: the base lookup of taxes; the chosen code runs
// the field's rule.
void escolherImposto(Field& f)
{
    QString codigo, descricao, extra;
    // When nothing was chosen the dataset is left as it was, not even put into edit.
    if (!ug::SelecionaPesquisaGeral(99, codigo, descricao, extra, QStringLiteral("IMCODIGO")))
        return;
    DataSet& d = f.dataSet();
    // A value can only be set on a row in edit. In an empty grid a row is appended, and its
    // onNewRecord fills in the document and the base before the tax is set.
    if (!d.isEditing()) {
        if (d.isEmpty())
            d.append();
        else
            d.edit();
    }
    // Setting the code starts a chain: IMCODIGO brings the description and the rate, and the rate
    // computes the value from the base.
    f.setValue(codigo.toInt());
}

}  // namespace

// Prepares the dataset with its handlers. The calculation runs through the fields' onChange rules:
// the tax sets the rate, and the rate or the base sets the value. CarregaLFRetencao then supplies
// the rows of one document.
void TdmCtb::defineLFRet()
{
    Query& q = quLFRet;
    declare(q, {
                   {"ICCODIGO", FieldType::Integer, 0, 0, "Código", "", true},
                   {"PGEMITENTE", FieldType::String, 5, 0, "Pagar - Emitente"},
                   {"PGDOCUMENTO", FieldType::String, 7, 0, "Pagar - Documento"},
                   {"PGLOCAL", FieldType::String, 2, 0, "Pagar - Filial"},
                   {"PGSEQUENCIA", FieldType::String, 2, 0, "Pagar - Sequência"},
                   {"CREMITENTE", FieldType::String, 5, 0, "Receber - Emitente"},
                   {"CRDOCUMENTO", FieldType::String, 7, 0, "Receber - Documento"},
                   {"CRLOCAL", FieldType::String, 2, 0, "Receber - Filial"},
                   {"CRSEQUENCIA", FieldType::Integer, 0, 0, "Receber - Sequência"},
                   {"IMCODIGO", FieldType::Integer, 0, 0, "Código Imposto"},
                   {"ICBASECALCULO", FieldType::Numeric, 0, 4, "Base de Cálculo"},
                   {"ICALIQUOTA", FieldType::Numeric, 0, 4, "%"},
                   {"ICVALOR", FieldType::Numeric, 0, 4, "Valor"},
                   {"ICCONTABILIZAR", FieldType::String, 1, 0, "Contabilizar"},
                   {"IMDESCRICAO", FieldType::String, 30, 0, "Não Disponível"},
                   {"IMCODIGORECEITA", FieldType::String, 50, 0, ""},
                   {"IMVENCIMENTOID", FieldType::String, 1, 0, ""},
                   {"IMAPURACAOID", FieldType::String, 1, 0, ""},
               });
    // The condition matches no row, so an open before CarregaLFRetencao has chosen a document
    // shows an empty dataset instead of the whole table.
    q.setSql(selecao() + QStringLiteral("where 1=0"));
    QStringList proprias;
    for (const char* c : ColunasProprias)
        proprias << QString::fromLatin1(c);
    // Only the table's own columns are written, while the select by key goes through the join and
    // brings the tax's columns back too.
    q.setUpdateSql(storedUpdates(QStringLiteral("ALFM40IC"), proprias, {QStringLiteral("ICCODIGO")},
                                 selecao() + QStringLiteral("where ret.ICCODIGO = :ICCODIGO")));
    // Drawn when a new row is stored, so two users never share a code.
    q.setGeneratorField(QStringLiteral("ICCODIGO"), QStringLiteral("GEN_ICCODIGO"), GeneratorApply::OnPost);

    Field& contabilizar = q.fieldByName(QStringLiteral("ICCONTABILIZAR"));
    contabilizar.onGetText = [](Field& f, QString& text, bool) {
        text = ug::RetornaSituacaoEquivalente(f.asString(), QStringLiteral("SIMNAO"));
    };
    // "Sim" or "Não" from the pick list: the first letter is the code.
    contabilizar.onSetText = [](Field& f, const QString& text) { f.setValue(text.trimmed().left(1)); };

    q.fieldByName(QStringLiteral("IMCODIGO")).onChange = [](Field& f) {
        // Zero is what a new row holds before a tax is chosen; there is nothing to look up then.
        if (f.asInteger() <= 0)
            return;
        DataSet& d = f.dataSet();
        const ug::Params imposto{{QStringLiteral("im"), f.value()}};
        const QString where = QStringLiteral("where IMCODIGO = :im");
        // The description is filled in for the grid only. It belongs to the tax and is not among
        // the columns written to ALFM40IC.
        d.fieldByName(QStringLiteral("IMDESCRICAO"))
            .setValue(ug::CarregaDado(QStringLiteral("IMDESCRICAO"), QStringLiteral("ALFC30IM"), where, imposto));
        // This runs the rate's own rule below, which computes ICVALOR. A tax registered with a
        // rate of 0 therefore leaves the value to be typed.
        d.fieldByName(QStringLiteral("ICALIQUOTA"))
            .setValue(ug::CarregaNumero(QStringLiteral("IMALIQUOTA"), QStringLiteral("ALFC30IM"), where, imposto));
    };
    // A rate of 0 or less leaves the value as it is; a new base always recomputes it.
    q.fieldByName(QStringLiteral("ICALIQUOTA")).onChange = [](Field& f) {
        if (f.asCurrency() > Currency())
            calcularValor(f.dataSet());
    };
    q.fieldByName(QStringLiteral("ICBASECALCULO")).onChange = [](Field& f) { calcularValor(f.dataSet()); };

    q.onNewRecord = [this](DataSet& d) {
        // The zeros give the calculation something to start from. They also reach the key, which
        // is why the next line clears it: the generator is to supply the code when the row is
        // posted.
        ug::ZerarNumericField(d);
        d.fieldByName(QStringLiteral("ICCODIGO")).clear();  // from its generator, at post
        d.fieldByName(QStringLiteral("ICCONTABILIZAR")).setValue(QStringLiteral("S"));
        // The tag is set by CarregaLFRetencao: 1 for a receivable, 2 for a payable. With another
        // value the row starts without a document.
        const bool receber = quLFRetTag == 1;
        if (quLFRetTag != 1 && quLFRetTag != 2)
            return;
        // tituloCorrente asks whether the payable is wanted, hence the negation. Without a current
        // title the row keeps only the zeros and the "S".
        const auto titulo = tituloCorrente(!receber);
        if (!titulo)
            return;
        // The prefix selects the group of columns, so "CR" with "DOCUMENTO" gives CRDOCUMENTO. The
        // document of the other side stays empty, and LFGerarContaRetencaoCorrente tells the two
        // sides apart by that.
        const QString lado = receber ? QStringLiteral("CR") : QStringLiteral("PG");
        d.fieldByName(lado + QStringLiteral("EMITENTE")).setValue(titulo->emitente);
        d.fieldByName(lado + QStringLiteral("DOCUMENTO")).setValue(titulo->numero);
        d.fieldByName(lado + QStringLiteral("LOCAL")).setValue(titulo->filial);
        d.fieldByName(lado + QStringLiteral("SEQUENCIA")).setValue(titulo->sequencia);
        // Setting the base runs its rule, which gives a value of 0 while the rate is still 0. The
        // real value comes once a tax is chosen.
        d.fieldByName(QStringLiteral("ICBASECALCULO")).setValue(titulo->base);
    };
    q.beforePost = [](DataSet& d) {
        Field& valor = d.fieldByName(QStringLiteral("ICVALOR"));
        // The calculation keeps four places, but the title made from the row is an amount of
        // money. The value is brought to two places here, so the stored row, the sum of the
        // withholdings and the title agree.
        valor.setValue(ug::Trunc2Casas(valor.asCurrency()));
    };
    q.afterPost = [](DataSet& d) {
        // The code can be quoted here because the generator has supplied it by the time the row is
        // stored. The audit line goes before the commit so that both become durable together.
        audit(QStringLiteral("Alterou Retenção de Imposto ") + texto(d, "ICCODIGO"),
              QStringLiteral("Documento :") + texto(d, "PGDOCUMENTO"), QStringLiteral("ALFM40IC"));
        commit();
        hook(d, "AFTERPOST");
    };
    q.beforeDelete = [](DataSet& d) {
        // Kept before the delete, because the row's own fields are out of reach in afterDelete,
        // which writes the audit line from this text.
        ug::dmGlobal->sCodigoExcluido = texto(d, "ICCODIGO") + u'/' + texto(d, "PGDOCUMENTO");
    };
    q.afterDelete = [](DataSet& d) {
        audit(QStringLiteral("Deletou Retenção de Imposto"), QStringLiteral("Cód./Doc.:") + ug::dmGlobal->sCodigoExcluido,
              QStringLiteral("ALFM40IC"));
        commit();
        hook(d, "AFTERDELETE");
    };

    traceOpen(q, true);
}

// Points the dataset at the withholdings of one document. The select is rebuilt at each call,
// because the columns compared depend on the type.
void TdmCtb::CarregaLFRetencao(const QString& Documento, const QString& Emitente, const QString& Sequencia,
                               const QString& Local, const QString& Tipo)
{
    quLFRet.close();
    // This may abort on a receivable whose sequence is not a number. It stands before the tag and
    // the select are changed, so these two still belong together after an abort; the dataset is
    // closed by then.
    const ug::Filtro documento = condicoesDocumento(Documento, Emitente, Sequencia, Local, Tipo);
    // onNewRecord reads the tag to know which current title a new row belongs to, so it has to
    // change together with the select.
    quLFRetTag = Tipo == u"R" ? 1 : 2;
    // In the order they were typed: titles are numbered in this order.
    quLFRet.setSql(selecao() + QStringLiteral("where 1=1") + documento.sql + QStringLiteral(" order by ret.ICCODIGO"));
    // The parameters belong to the new select and can be bound only after it is set.
    for (const auto& [nome, valor] : documento.params)
        quLFRet.setParam(nome, valor);
    quLFRet.open();
}

void LFAbrirRetencaoConta(const QString& Documento, const QString& Emitente, const QString& Sequencia,
                          const QString& Local, const QString& Tipo)
{
    dmCtb->CarregaLFRetencao(Documento, Emitente, Sequencia, Local, Tipo);
    // The window works on the shared dataset, so the fields' rules run while the user types. The
    // tax column opens escolherImposto from its button, and the pick list hands "Sim" or "Não" to
    // the rule that stores only the first letter.
    janelaGenerica(QStringLiteral("Retenção de Impostos"), dmCtb->quLFRet, 800,
                   {{"imCodigo", 70, "Código", {}, escolherImposto},
                    {"imDescricao", 200, "Descrição"},
                    {"ICBASECALCULO", 100, "Base de Cálculo"},
                    {"ICALIQUOTA", 70, "%"},
                    {"ICVALOR", 70, "Valor"},
                    {"ICCONTABILIZAR", 70, "Contabilizar", {QStringLiteral("Sim"), QStringLiteral("Não")}}});
}

Currency LFRetornaValorRetidoImposto(const QString& Documento, const QString& Emitente, const QString& Sequencia,
                                     const QString& Local, const QString& Tipo)
{
    // Built before the shared query is touched, so an invalid sequence aborts without closing what
    // quGeral may hold.
    const ug::Filtro documento = condicoesDocumento(Documento, Emitente, Sequencia, Local, Tipo);
    // quGeral is a general query shared through dmGlobal: its former select and rows are lost
    // here. It is closed again on both ways out.
    Query& q = ug::dmGlobal->quGeral;
    q.close();
    q.setSql(QStringLiteral("select  sum(ret.ICVALOR) from ALFM40IC Ret  Where 1=1 ") + documento.sql);
    for (const auto& [nome, valor] : documento.params)
        q.setParam(nome, valor);
    Currency total;
    try {
        q.open();
        // A sum over no rows still returns one row, with a null in it. The test turns this into
        // the zero that total starts with, so a document without withholdings gives 0.
        if (!q.isEmpty() && !q.fields().front()->isNull())
            total = q.fields().front()->asCurrency();
    } catch (...) {
        // The query is closed before the error goes on, so that its next user does not find it
        // half open.
        q.close();
        throw;
    }
    q.close();
    return total;
}

// ---------------------------------------------------------------- titles

namespace {

// What differs between the payable pass and the receivable pass.
struct Lado {
    // The names in this struct go straight into the text of the SQL statements, so they must be
    // constants of the program; values go in as parameters.
    bool pagar;
    const char* tabela;            // the titles
    const char* colunaParceiro;    // the title's supplier or customer
    const char* colunaFilial;
    const char* colunaSequencia;
    const char* parceiroImposto;   // the tax's supplier or customer
    const char* nomeParceiro;      // in the warning
    // A minimum width, filled with zeros: number 42 becomes "0000042" on a payable and "000042" on
    // a receivable. A number with more digits is not cut.
    int digitos;                   // of a new number
    const char* tabelaParceiro;    // the partner's ledger account, for the forecast
    const char* contaParceiro;
    const char* chaveParceiro;
    const char* sequenciaPrevisao;
    Currency quantiaPrevisao;
    const char* geradas;           // the final message
};

// The values are matched to the fields of Lado by position. Most of them are plain strings, so two
// exchanged lines would still compile and only show up as a wrong statement.
const Lado Pagar{true,
                 "ACPC6001",
                 "CODIGO_FORNECEDOR",
                 "PGLOCAL",
                 "SEQUENCIA_DOCUMENTO",
                 "FOCODIGO",
                 "fornecedor",
                 7,
                 "AUGC0501",
                 "FCTACTB",
                 "FCOD",
                 "1",
                 Currency(0),
                 "Foram geradas parcelas a pagar das retenções: \r"};
// The receivable has its own column names, and its sequence is a number where the payable's is
// text. The forecast also takes a different quantity here, 1 instead of 0.
const Lado Receber{false,
                   "ACRC5001",
                   "CODIGO_CLIENTE",
                   "CODIGO_FILIAL",
                   "SEQUENCIA",
                   "CLCODIGO",
                   "cliente",
                   6,
                   "AUGC0301",
                   "CONTA_CONTABIL",
                   "CODIGO_CLIENTE",
                   "",
                   Currency(1),
                   "Foram geradas parcelas a receber das retenções: \r"};

// The messages contain accented letters, which take more than one byte in UTF-8; read as Latin-1
// they would show as wrong characters.
QString L(const char* s) { return QString::fromUtf8(s); }

// The dates of a row marked for posting: the assessment date and the base of the
// due date, from the title's issue ("1") or due ("2") date under the tax's rules,
// and the due date that the DARF's field 06 shows. Nothing, with a warning naming
// the tax, when a rule is neither "1" nor "2" or the title lacks the date.
struct DatasRetencao {
    QDate apuracao, baseVencimento, vencimento;
};

// Needed only for rows marked "S". The result is complete or absent, so the callers skip the row
// when there is none and need not test the single dates.
std::optional<DatasRetencao> datasRetencao(const DataSet& ret, const TituloCorrente& titulo)
{
    const QString regraApuracao = texto(ret, "IMAPURACAOID"), regraVencimento = texto(ret, "IMVENCIMENTOID");
    // Assessment and due date follow separate rules. With "1" for the assessment and "2" for the
    // due date, a title issued on 10 March and due on 15 April gives 10 March as the assessment
    // date and 15 April as the base of the due date.
    auto data = [&](const QString& regra) -> std::optional<QDate> {
        if (regra == u"1")
            return titulo.emissao;
        if (regra == u"2")
            return titulo.vencimento;
        return std::nullopt;
    };
    const auto apuracao = data(regraApuracao), base = data(regraVencimento);
    const QString imposto = QStringLiteral("Imposto ") + texto(ret, "IMDESCRICAO");
    // This test has to come before the calculation below, which reads the base without checking
    // again that there is one.
    if (!apuracao || !base) {
        ug::MostraAviso(imposto + QStringLiteral(" não possui regras de apuração e vencimento \"1\" ou \"2\"! "
                                                 "A retenção não foi gerada."),
                        false);
        return std::nullopt;
    }
    const auto vencimento = CalcularDatasDARF(QStringLiteral("V"), regraVencimento, *base);
    // A known rule can still point to a date the title does not have. The assessment date is
    // tested directly, the base through the calculation, which then gives no due date.
    if (!apuracao->isValid() || !vencimento) {
        ug::MostraAviso(imposto + QStringLiteral(": o título não tem a data que as regras do imposto pedem! "
                                                 "A retenção não foi gerada."),
                        false);
        return std::nullopt;
    }
    return DatasRetencao{*apuracao, *base, *vencimento};
}

void mostrarDARF(const DataSet& ret, const QString& numero, const TituloCorrente& titulo, const DatasRetencao& datas)
{
    // The CNPJ is that of the supplier on the title the tax was withheld from, not of the tax's
    // own supplier, who receives the new title.
    const QString cnpj = ug::CarregaDado(QStringLiteral("FCNPJ_CIC"), QStringLiteral("AUGC0501"),
                                         QStringLiteral("where FCOD = :f"), {{QStringLiteral("f"), titulo.emitente}});
    // The base of the due date is passed on, not the due date itself, together with the two rules.
    ImprimirDARF(texto(ret, "IMCODIGORECEITA"), numero, titulo.observacao,
                 ret.fieldByName(QStringLiteral("ICVALOR")).asCurrency(), datas.baseVencimento, datas.apuracao, cnpj,
                 texto(ret, "IMAPURACAOID"), texto(ret, "IMVENCIMENTOID"));
}

// NUMERO_DOCUMENTO of both title tables holds seven characters.
constexpr qint64 MaiorNumero = 9999999;

// The partner has used the column's largest number: no title can follow it.
struct NumerosEsgotados : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One above the partner's highest number made of digits only, compared as a number.
qint64 proximoNumero(const Lado& lado, const QString& parceiro)
{
    // The pattern leaves out numbers with letters, which the cast could not convert and would fail
    // on. With "0000009", "0000010" and "A12" the highest is 10 and the result 11. The count is
    // kept per partner, and nothing is reserved: another user may get the same number, which
    // gerarTitulo deals with.
    return ug::CarregaNumeroInteiro(QStringLiteral("max(cast(NUMERO_DOCUMENTO as bigint))"), L(lado.tabela),
                                    QStringLiteral("where %1 = :parceiro and NUMERO_DOCUMENTO similar to '[0-9]+'")
                                        .arg(L(lado.colunaParceiro)),
                                    {{QStringLiteral("parceiro"), parceiro}})
           + 1;
}

// The title, its link to the withholding and its forecast; returns the number.
// A number another user took meanwhile is passed over.
QString gerarTitulo(const Lado& lado, const DataSet& ret, const TituloCorrente& titulo, const QString& parceiro,
                    const QString& situacao, const QDate& vencimento)
{
    const Currency valor = ret.fieldByName(QStringLiteral("ICVALOR")).asCurrency();
    const QString historico = QStringLiteral("Retenção de Imposto");
    const QDate hoje = QDate::currentDate();
    qint64 n = proximoNumero(lado, parceiro);
    // The lambda reads n by reference, so after a retry the link, the forecast and the returned
    // text all carry the number that was finally accepted.
    auto numero = [&] { return QStringLiteral("%1").arg(n, lado.digitos, 10, QChar(u'0')); };
    for (;;) {
        // Tested on each turn, since the retries below can also run past the limit. The text
        // starts with a colon because the caller puts the name of the tax in front of it.
        if (n > MaiorNumero)
            throw NumerosEsgotados(QStringLiteral(": não há número livre para um título d%1 \"%2\": o maior número de "
                                                  "documento, %3, já foi usado. A retenção não foi gerada.")
                                       .arg(lado.pagar ? QStringLiteral("o fornecedor") : QStringLiteral("o cliente"),
                                            parceiro)
                                       .arg(MaiorNumero)
                                       .toStdString());
        try {
            // Both kinds of title take the same values under the same names.
            auto preenche = [&](auto& t) {
                t.numero = numero();
                t.filial = titulo.filial;
                t.situacao = situacao;
                t.historico = historico;
                t.valor = valor;
                // The new title is issued today, whatever the date of the title it comes from;
                // only its due date follows from that title.
                t.emissao = hoje;
                t.vencimento = vencimento;
                t.inclusao = hoje;
            };
            if (lado.pagar) {
                ug::DadosParcelaPagar p;
                p.fornecedor = parceiro;
                preenche(p);
                // The insert itself is the test for a free number: the key of the table refuses
                // one already taken. Asking first would leave a moment in which another user could
                // take it.
                ug::InseriParcelaPagar(p);
            } else {
                ug::DadosParcelaReceber r;
                r.cliente = parceiro;
                preenche(r);
                ug::InseriParcelaReceber(r);
            }
            break;
        } catch (const KeyViolation&) {
            // If 11 was taken in the meantime the next turn tries 12. Other errors are not caught
            // here and end the unit in gerarTitulos.
            ++n;
        }
    }
    // The withholding's code on the title is the mark by which gerarTitulos recognises a row as
    // done. Without it a second run would make the title again.
    ug::UpdateCampoValor(L(lado.tabela), QStringLiteral("ICCODIGO"), ret.fieldByName(QStringLiteral("ICCODIGO")).value(),
                         QStringLiteral("where %1 = :filial and NUMERO_DOCUMENTO = :numero and %2 = :parceiro "
                                        "and %3 = :sequencia")
                             .arg(L(lado.colunaFilial), L(lado.colunaParceiro), L(lado.colunaSequencia)),
                         {{QStringLiteral("filial"), titulo.filial},
                          {QStringLiteral("numero"), numero()},
                          {QStringLiteral("parceiro"), parceiro},
                          {QStringLiteral("sequencia"), lado.pagar ? Value(QStringLiteral("1")) : Value(1)}});
    // The forecast repeats the key of the new title, so it has to be filled in after the loop has
    // settled the number.
    ug::DadosPrevisaoCaixa previsao;
    previsao.documento = numero();
    previsao.parceiro = parceiro;
    previsao.filial = titulo.filial;
    previsao.tipo = lado.pagar ? QStringLiteral("P") : QStringLiteral("R");
    previsao.sequencia = L(lado.sequenciaPrevisao);
    // The ledger account is that of the partner of the new title, who comes from the tax, while
    // the remark further down is taken from the original title.
    previsao.contaContabil = ug::CarregaDado(L(lado.contaParceiro), L(lado.tabelaParceiro),
                                             QStringLiteral("where %1 = :parceiro").arg(L(lado.chaveParceiro)),
                                             {{QStringLiteral("parceiro"), parceiro}});
    previsao.quantia = lado.quantiaPrevisao;
    previsao.valor = valor;
    previsao.ativa = true;
    previsao.observacao = titulo.observacao;
    ug::InserirCXPrevisao(previsao);
    return numero();
}

// The pass over quLFRet for one side. Each row's title, link and forecast are
// one unit: a failure leaves none of them, is shown and ends the pass; rows
// done before keep their titles, so a second run skips them.
void gerarTitulos(const Lado& lado, Query& ret)
{
    // Read once before the loop: all the rows belong to this title, and its branch, dates and
    // remark go into each title made.
    const auto titulo = tituloCorrente(lado.pagar);
    if (!titulo) {
        ug::MostraAviso(lado.pagar ? QStringLiteral("Nenhum título a pagar corrente.")
                                   : QStringLiteral("Nenhum título a receber corrente."),
                        false);
        return;
    }
    QString geradas;
    for (ret.first(); !ret.eof(); ret.next()) {
        const Value codigo = ret.fieldByName(QStringLiteral("ICCODIGO")).value();
        const bool contabilizar = texto(ret, "ICCONTABILIZAR") == u"S";
        // A row counts as done when some title carries its code. This makes the pass repeatable:
        // after a failure it can be run again and only makes what is lacking.
        if (ug::ContadorDados(QStringLiteral("ICCODIGO"), L(lado.tabela), codigo) != 0) {
            // Only a payable marked for posting has a DARF, so the other finished rows are passed
            // over without a question. The last argument names "Não" as the default answer.
            if (lado.pagar && contabilizar
                && ug::MostraPergunta(QStringLiteral("DARF já foi gerada!\rDeseja reimprimir a DARF?"),
                                      {QStringLiteral("Sim"), QStringLiteral("Não")}, u"Não")
                       == u"Sim")
                if (const auto datas = datasRetencao(ret, *titulo))
                    mostrarDARF(ret,
                                ug::CarregaDado(QStringLiteral("first 1 NUMERO_DOCUMENTO"), L(lado.tabela),
                                                QStringLiteral("where ICCODIGO = :c"), {{QStringLiteral("c"), codigo}}),
                                *titulo, *datas);
            continue;
        }
        // The new title is not owed to or by the partner of the original one: it goes to the
        // supplier or customer registered with the tax.
        const QString parceiro =
            ug::CarregaDado(L(lado.parceiroImposto), QStringLiteral("ALFC30IM"), QStringLiteral("where IMCODIGO = :im"),
                            {{QStringLiteral("im"), ret.fieldByName(QStringLiteral("IMCODIGO")).value()}});
        // Without a partner there is nobody to make the title for. The row is reported and the
        // pass goes on with the next.
        if (parceiro.trimmed().isEmpty()) {
            ug::MostraAviso(QStringLiteral("Imposto ") + texto(ret, "IMDESCRICAO") + QStringLiteral(" não possui \"")
                                + L(lado.nomeParceiro) + QStringLiteral("\" vinculado!"),
                            false);
            continue;
        }
        std::optional<DatasRetencao> datas;
        // The assignment inside the condition is intended: the dates are worked out only for a row
        // marked for posting, and a row whose dates are not found is skipped, after datasRetencao
        // has shown why.
        if (contabilizar && !(datas = datasRetencao(ret, *titulo)))
            continue;
        QString numero;
        try {
            // The three writes of gerarTitulo stand or fall together: an exception leaves the
            // block before the commit of the unit, and its destructor undoes what was written.
            UnitOfWork unidade(ug::dmGlobal->IBTransaction1());
            // A row marked for posting gets the situation " " and the tax's due date. Other rows
            // get "V" and the due date of the original title, so datas is read only when it was
            // filled.
            numero = gerarTitulo(lado, ret, *titulo, parceiro, contabilizar ? QStringLiteral(" ") : QStringLiteral("V"),
                                 contabilizar ? datas->vencimento : titulo->vencimento);
            unidade.commit();
            commit();  // the title, its link and forecast are the user's for good once shown made
        } catch (const NumerosEsgotados& e) {
            // Said for the row, which is left without a title; the pass goes on.
            ug::MostraAviso(QStringLiteral("Imposto ") + texto(ret, "IMDESCRICAO") + QString::fromUtf8(e.what()), false);
            continue;
        } catch (const std::exception& e) {
            // An abort is the way a message already shown ends an action, so it goes up to the
            // caller. Other errors are shown here and end the pass.
            if (ug::OperacaoAbortada(e))
                throw;
            ug::TratarExcecaoBanco(QStringLiteral("TdmCtb.LFGerarContaRetencaoCorrente"), e, QString());
            break;
        }
        // The sequence is always 1, the value under which gerarTitulo finds the new title to link
        // it.
        geradas += QStringLiteral("Documento: ") + numero + QStringLiteral("  Sequência: 1\r");
        // The DARF is shown only after the commit, so the form cannot carry the number of a title
        // that was rolled back.
        if (lado.pagar && contabilizar)
            mostrarDARF(ret, numero, *titulo, *datas);
    }
    // The current title is put through an edit and a post in which no field is set here. This
    // happens at the end of each pass, also after a failure or when no row needed a title.
    Query& corrente = lado.pagar ? ug::dmGlobal->quPagarCorrente : ug::dmGlobal->quReceberCorrente;
    corrente.edit();
    corrente.post();
    commit();
    // A pass that made nothing stays silent here; the reasons for skipped rows were shown one by
    // one.
    if (!geradas.isEmpty())
        ug::MostraAviso(L(lado.geradas) + geradas, false);
}

}  // namespace

// Makes the titles for the withholdings loaded in quLFRet, or loads those of the current title
// first when the dataset is closed. With neither a payable nor a receivable current it does
// nothing.
void LFGerarContaRetencaoCorrente()
{
    Query& ret = dmCtb->quLFRet;
    if (!ret.isActive()) {
        // The grid closed it: the withholdings of the title the main program positioned.
        for (const bool pagar : {true, false})
            if (const auto titulo = tituloCorrente(pagar)) {
                // The payable is tried first, and the receivable only when there is none. The
                // sequence is passed as text for both; condicoesDocumento turns the receivable's
                // back into a number.
                dmCtb->CarregaLFRetencao(titulo->numero, titulo->emitente, titulo->sequencia.asString(),
                                         titulo->filial, pagar ? QStringLiteral("P") : QStringLiteral("R"));
                break;
            }
        if (!ret.isActive())
            return;
    }
    // A row still in edit would otherwise be missing from the pass or hold values not yet stored.
    // This comes before the controls are disabled, so a refused save returns to a working grid.
    ug::SalvarAlteracoes(ret);
    ret.disableControls();
    // The destructor switches the controls on again on each way out, including the early return
    // and an exception from the pass. Without it the grid would stay frozen.
    struct Religar {
        Query& q;
        ~Religar() { q.enableControls(); }
    } religar{ret};
    ret.first();
    if (ret.eof())
        return;
    // The first row is enough to choose the side, because CarregaLFRetencao loads the rows of a
    // single document. When neither document is filled in, no title is made.
    if (!texto(ret, "PGDOCUMENTO").isEmpty())
        gerarTitulos(Pagar, ret);
    else if (!texto(ret, "CRDOCUMENTO").isEmpty())
        gerarTitulos(Receber, ret);
}

}  // namespace ctb::frame
