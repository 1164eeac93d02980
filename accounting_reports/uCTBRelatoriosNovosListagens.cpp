/*
 * Builds the four in-memory datasets of the listings and the SQL pieces their queries share.
 * CriarDadosListagens declares columns, display rules, sort order and event handlers and then
 * creates the datasets, which has to happen before a listing writes rows. For a query, a caller
 * gathers conditions in one frame::Condicoes, to which the helpers append text starting with " and
 * " along with the bound values, and AbrirComCondicoes runs the statement with them. The statement
 * therefore needs a where clause ahead of that text. A Progresso object keeps the wait window up
 * for as long as it is in scope.
 */
#include "uCTBRelatoriosNovosListagens.h"

#include "Udatamod.h"
#include "uCTBRelatoriosNovosListagensComum.h"
#include "uDados.h"
#include "uDataCtb.h"
#include "uJanela.h"
#include "uMensagens.h"
#include "uValores.h"

namespace ctb::reports {

using namespace ctb::db;

// ---------------------------------------------------------------- datasets

namespace {

const QString FormatoValor = QStringLiteral("###,###,##0.00");

// One column for declarar. tamanho is the text length and stays 0 for the other types; a Numeric
// gets its four decimal places in declarar, not from here.
struct Campo {
    const char* nome;
    FieldType tipo;
    int tamanho;
    const char* rotulo;
};

// Amounts are exact: four places, shown with two.
void declarar(ClientDataSet& d, std::initializer_list<Campo> campos)
{
    // Fields are appended to those already there, so a second call continues the column list;
    // cdsMvtoCCus relies on this.
    for (const Campo& c : campos) {
        // Names are read as Latin-1 and labels as UTF-8, so accents belong in rotulo and field
        // names stay plain ASCII.
        Field& f = d.addField(QLatin1String(c.nome), c.tipo, c.tamanho, c.tipo == FieldType::Numeric ? 4 : 0);
        f.setDisplayLabel(QString::fromUtf8(c.rotulo));
        if (c.tipo == FieldType::Numeric)
            f.setDisplayFormat(FormatoValor);
    }
}

}  // namespace

void CriarDadosListagens(DadosRelatorio& dados)
{
    using T = FieldType;
    dados.cdsRazao.setName(QStringLiteral("cdsRazao"));
    dados.cdsDiario.setName(QStringLiteral("cdsDiario"));
    dados.cdsMvtoCCus.setName(QStringLiteral("cdsMvtoCCus"));
    dados.cdsPlanoCtas.setName(QStringLiteral("cdsPlanoCtas"));
    declarar(dados.cdsRazao, {{"PACODIGO", T::Integer, 0, "Empresa"},
                              {"PCCODIGO", T::Integer, 0, "Código"},
                              {"PCDESCRICAO", T::String, 60, "Descrição da Conta"},
                              {"PCORDENACAO", T::String, 20, "Ordenação"},
                              {"PCTIPO", T::String, 1, "Tipo"},
                              {"LCCONTRAPARTIDA", T::Integer, 0, "C. Partida"},
                              {"CONTRAPARTIDA", T::String, 60, "Descrição C. Partida"},
                              {"DATA", T::DateTime, 0, "Data"},
                              {"DOCUMENTO", T::String, 8, "Documento"},
                              {"LOTE", T::Integer, 0, "Lote"},
                              {"CCUSTO", T::Integer, 0, "C. Custo"},
                              {"HISTORICO", T::String, 400, "Histórico"},
                              {"VLR_DEBITO", T::Numeric, 0, "Débito"},
                              {"VLR_CREDITO", T::Numeric, 0, "Crédito"},
                              {"SLD_ANTERIOR", T::Numeric, 0, "Sld. Anterior"},
                              {"SLD_ATUAL", T::Numeric, 0, "Sld. Atual"},
                              {"PREVISAO", T::Numeric, 0, "Previsão"}});
    // The company shows only when the rows are a company list's (GerarRazao).
    dados.cdsRazao.fieldByName(QStringLiteral("PACODIGO")).setVisible(false);
    dados.cdsRazao.setIndexFieldNames(QStringLiteral("PCORDENACAO"));

    declarar(dados.cdsDiario, {{"DATA", T::Date, 0, "Data"},
                               {"CONTA", T::Integer, 0, "Conta"},
                               {"PCDESCRICAO", T::String, 60, "Descrição da Conta"},
                               {"PCTIPO", T::String, 1, "Tipo"},
                               {"CONTA_PART", T::Integer, 0, "C. Partida"},
                               {"DOCUMENTO", T::String, 8, "Documento"},
                               {"LOTE", T::Integer, 0, "Lote"},
                               {"CCUSTO", T::Integer, 0, "C. Custo"},
                               {"VLR_DEB", T::Numeric, 0, "Débito"},
                               {"VLR_CRED", T::Numeric, 0, "Crédito"},
                               {"HISTORICO", T::String, 400, "Histórico"},
                               {"SEQUENCIA", T::Integer, 0, "Seq."},
                               {"SEQUENCIA_CONTRA", T::Integer, 0, "Seq. Contra"}});
    dados.cdsDiario.fieldByName(QStringLiteral("SEQUENCIA")).setVisible(false);
    // The index covers the date alone, so it sets no order among entries of the same day.
    dados.cdsDiario.setIndexFieldNames(QStringLiteral("DATA"));

    declarar(dados.cdsMvtoCCus, {{"SEQUENCIA", T::Integer, 0, "Seq."},
                                 {"PACODIGO", T::Integer, 0, "Empresa"},
                                 {"CCCODIGO", T::Integer, 0, "C. Custo"},
                                 {"CCDESCRICAO", T::String, 50, "Descrição C. Custo"},
                                 {"PCCODIGO", T::Integer, 0, "Conta"},
                                 {"PCDESCRICAO", T::String, 60, "Descrição da Conta"},
                                 {"PCTIPO", T::String, 1, "Tipo"},
                                 {"SALDO_ANTERIOR", T::Numeric, 0, "Sld. Anterior"},
                                 {"ID_SLD_ANTERIOR", T::String, 1, "ID"},
                                 {"VLR_DEBITO", T::Numeric, 0, "Débito"},
                                 {"VLR_CREDITO", T::Numeric, 0, "Crédito"}});
    // declarar makes plain data fields only, so the list is split here to place the calculated
    // column between VLR_CREDITO and ID_SLD_MVTO.
    Field& mvto = dados.cdsMvtoCCus.addCalculatedField(QStringLiteral("SALDO_MVTO"), T::Numeric, 0, 4);
    mvto.setDisplayLabel(QStringLiteral("Sld. Movimento"));
    mvto.setDisplayFormat(FormatoValor);
    declarar(dados.cdsMvtoCCus, {{"ID_SLD_MVTO", T::String, 1, "ID"},
                                 {"SALDO", T::Numeric, 0, "Saldo"},
                                 {"ID_SLD_ATUAL", T::String, 1, "ID"},
                                 {"MES", T::Integer, 0, "Mês"},
                                 {"ANO", T::String, 4, "Ano"}});
    // The movement is debits less credits, so a credit surplus is negative: debits 100.00 and
    // credits 130.00 give -30.00. It is derived from the row and must not be written by the code
    // that fills it.
    dados.cdsMvtoCCus.onCalcFields = [](DataSet& d) {
        d.fieldByName(QStringLiteral("SALDO_MVTO"))
            .setAsCurrency(ug::Trunc2Casas(d.fieldByName(QStringLiteral("VLR_DEBITO")).asCurrency() -
                                           d.fieldByName(QStringLiteral("VLR_CREDITO")).asCurrency()));
    };
    // The movement's indicator is set at post time, when both amounts are in the row, so whoever
    // fills the row need not supply it. ID_SLD_ANTERIOR and ID_SLD_ATUAL are not touched here and
    // must come from the writer.
    dados.cdsMvtoCCus.beforePost = [](DataSet& d) {
        d.fieldByName(QStringLiteral("ID_SLD_MVTO"))
            .setAsString(frame::RetornaIDSaldo(d.fieldByName(QStringLiteral("SALDO_MVTO")).asCurrency()));
    };
    dados.cdsMvtoCCus.setIndexFieldNames(QStringLiteral("CCCODIGO"));

    // This dataset gets no index, unlike the other three: GerarPlanoContas takes its order clause
    // as a parameter, and a fixed index would override it.
    declarar(dados.cdsPlanoCtas, {{"PCCODIGO", T::Integer, 0, "Código"},
                                  {"PCDESCRICAO", T::String, 60, "Descrição da Conta"},
                                  {"PCNIVEL", T::String, 1, "Nível"},
                                  {"PCTIPO", T::String, 1, "Tipo"},
                                  {"PCORDENACAO", T::String, 20, "Ordenação"},
                                  {"CCODIGO", T::Integer, 0, "C. Custo"},
                                  {"SALTO", T::String, 1, "Salto"}});
    // Changes the displayed text only. The field still holds "A" or "S", which is what code must
    // compare with; other values show as blank.
    dados.cdsPlanoCtas.fieldByName(QStringLiteral("PCTIPO")).onGetText = [](Field& f, QString& texto, bool) {
        const QString t = f.asString();
        texto = t == u"A" ? QStringLiteral("Analítico") : t == u"S" ? QStringLiteral("Sintético") : QString();
    };

    // The suffix follows the Delphi edit-mask form: 0 keeps the mask's literal characters out of
    // the value and _ marks blank positions. The account mask is read once, here, so a later
    // change to sMascaraConta does not reach these fields. Without dmGlobal the mask part is
    // empty.
    const QString mascara = (ug::dmGlobal ? ug::dmGlobal->sMascaraConta.trimmed() : QString()) + QStringLiteral(";0;_");
    for (ClientDataSet* d : {&dados.cdsRazao, &dados.cdsPlanoCtas})
        d->fieldByName(QStringLiteral("PCORDENACAO")).setEditMask(mascara);
    // Comes last because the structure is built from the fields declared above, the calculated one
    // included.
    for (ClientDataSet* d : {&dados.cdsRazao, &dados.cdsDiario, &dados.cdsMvtoCCus, &dados.cdsPlanoCtas})
        d->createDataSet();
}

// ---------------------------------------------------------------- common filters

namespace listagens {

// conta goes into the SQL as text, since a column name cannot be bound, so callers pass a column
// expression and never a typed value. The code and classification ranges exclude each other
// through tipoCodigo; the level applies with either.
void CondicoesConta(frame::Condicoes& c, const Filtros& f, const QString& conta)
{
    // Both bounds must be above 0: 10 to 0 adds no condition instead of an open-ended range.
    if (f.tipoCodigo == u"Reduzido" && f.codResumidoIni > 0 && f.codResumidoFin > 0)
        c.sql += QStringLiteral(" and %1 between %2 and %3")
                     .arg(conta, c.bind(f.codResumidoIni), c.bind(f.codResumidoFin));
    // The comparison is textual. From "11" to "12", account "1105" is inside but "1201" is not,
    // because a longer text sorts after its own prefix.
    if (f.tipoCodigo == u"Ordenação" && !f.ordenacaoIni.trimmed().isEmpty() && !f.ordenacaoFin.trimmed().isEmpty())
        c.sql += QStringLiteral(" and pc.pcordenacao between cast(%1 as varchar(400)) and cast(%2 as varchar(400))")
                     .arg(c.bind(f.ordenacaoIni.trimmed()), c.bind(f.ordenacaoFin.trimmed()));
    // Keeps accounts down to the chosen level: 3 keeps levels 1 to 3. A blank or null level counts
    // as 0 and so passes too.
    if (f.nivel > 0)
        c.sql += QStringLiteral(" and cast(coalesce(nullif(trim(pc.pcnivel), ''), '0') as integer) <= %1")
                     .arg(c.bind(f.nivel));
}

void CondicoesCentroCustoLote(frame::Condicoes& c, const Filtros& f)
{
    // As with the account codes, a range with one bound missing is ignored, not treated as open.
    if (f.ccustoIni > 0 && f.ccustoFin > 0)
        c.sql += QStringLiteral(" and lc.cccodigo between %1 and %2").arg(c.bind(f.ccustoIni), c.bind(f.ccustoFin));
    if (f.loteIni > 0 && f.loteFin > 0)
        c.sql += QStringLiteral(" and lc.lclote between %1 and %2").arg(c.bind(f.loteIni), c.bind(f.loteFin));
}

void CondicaoMovimento(frame::Condicoes& c, const QString& movimento, Listagem listagem)
{
    // The ledger accepts any non-zero amount, so an entry with a debit of -50.00 and no credit
    // passes there but not in the other two listings. The brackets keep the "or" from escaping the
    // surrounding "and" chain. For "S", coalesce makes null amounts count as zero; any other value
    // of movimento adds nothing.
    if (movimento == u"C")
        c.sql += QStringLiteral(" and ") +
                 (listagem == Listagem::Razao    ? QStringLiteral("(lc.LCVALORDEBITO <> 0 or lc.LCVALORCREDITO <> 0)")
                  : listagem == Listagem::Diario ? QStringLiteral("(lc.LCVALORDEBITO > 0 or lc.LCVALORCREDITO > 0)")
                                                 : QStringLiteral("(lc.lcvalordebito > 0 or lc.lcvalorcredito > 0)"));
    else if (movimento == u"S")
        c.sql += QStringLiteral(" and coalesce(lc.lcvalordebito, 0) = 0 and coalesce(lc.lcvalorcredito, 0) = 0");
}

void CondicoesLancamento(frame::Condicoes& c, const Filtros& f, Listagem listagem)
{
    CondicoesCentroCustoLote(c, f);
    CondicaoMovimento(c, f.movimento, listagem);
}

SelecaoEmpresas EmpresasSemLista(int empresa, bool consolidado)
{
    if (consolidado)
        return SelecionarEmpresas(empresa, QString(), true);
    SelecaoEmpresas s;
    s.empresas = {empresa};
    return s;
}

void CondicaoEmpresas(frame::Condicoes& c, const SelecaoEmpresas& empresas, const QString& alias)
{
    // The fragment's placeholders are filled only by f.params, so the two must be added together.
    const ug::Filtro f = empresas.condicao(alias);
    // Names of their own, apart from the other conditions' pCond names.
    c.add(QStringLiteral(" and ") + f.sql, f.params);
}

void AbrirComCondicoes(Query& q, const QString& sql, const frame::Condicoes& c, const QString& titulo)
{
    // The order matters: the new text is set on a closed query, and the values are applied after
    // it because they belong to that text's parameters.
    q.close();
    q.setSql(sql);
    c.applyTo(q);
    // Shown after the values are applied, so they can appear in the text, and before opening, so a
    // statement that fails can still be read. An empty title suppresses it. dmGlobal must already
    // exist here.
    if (ug::dmGlobal->bDetectarErroSQL && !titulo.isEmpty())
        ug::MostraAviso(titulo + ug::GetSQLtextComParametros(q), false);
    q.open();
}

Progresso::Progresso(int maximo)
{
    ug::PreparaSplashForm(maximo, QStringLiteral("Aguarde. Consultando Dados do Relatório.. "),
                          QStringLiteral("Mostrar"));
}
// Hiding in the destructor also covers an early return or an exception in the listing, so callers
// need no cleanup of their own.
Progresso::~Progresso() { ug::PreparaSplashForm(0, QString(), QStringLiteral("Ocultar")); }
void Progresso::avancar() { ug::PreparaSplashForm(0, QString(), QStringLiteral("Incrementar")); }

}  // namespace listagens

}  // namespace ctb::reports
