// The report data module's registers by state and by municipality, the GARE
// payment form and the dynamic list of the monthly routines.
#include "udmRelCTB.h"

#include "uDataCtbRegras.h"
#include "uExibirRelatorio.h"
#include "uRelDinamico.h"
#include "uRelEstados.h"
#include "uRelGare.h"

#include "Udatamod.h"
#include "uLog.h"
#include "uMensagens.h"

namespace ctb::frame {

using namespace ctb::db;

namespace {

// The amount set of the registers by state and by municipality: ICMS_BC and
// ICMS_SENTO come to two places.
void valores(Query& q)
{
    // The PIS and COFINS rates are part of this set, so details and summaries both have them.
    for (const char* c : {"VLR_CONTABIL", "ICMS_BC", "ICMS", "ICMS_SENTO", "ICMS_OUTROS", "ICMS_ST_BC", "ICMS_ST",
                          "IPI_BC", "IPI", "IPI_ISENTO", "IPI_OUTRAS", "PIS_BC", "PIS", "PIS_ALIQ", "COFINS_BC",
                          "COFINS", "COFINS_ALIQ"}) {
        const QString nome = QString::fromLatin1(c);
        // The `||` is evaluated before the `?:`, so either name gives 2 decimals and any other
        // column gets Currency::Scale.
        q.addField(nome, FieldType::Numeric, 0, nome == u"ICMS_BC" || nome == u"ICMS_SENTO" ? 2 : Currency::Scale);
    }
    q.addField(QStringLiteral("CANCELADO"), FieldType::String, 1);
}

// The header values the caller adds to the entries' rows.
void cabecalho(Query& q)
{
    declare(q, {{"PERIODO", FieldType::String, 100}, {"LIVRO", FieldType::Integer}, {"PAGINA", FieldType::Integer}});
}

}  // namespace

// Goes through the global data module on each call, so dmGlobal must exist before anything asks
// for the connection. The reference stays owned by that module.
Connection& TdmRelCTB::banco() { return ug::dmGlobal->Database1; }

// Each query first gets its identifying fields, then the shared amounts and tracing, and last the
// header where it applies. This also fixes the order of the fields within each query.
void TdmRelCTB::defineEstados()
{
    // By municipality: the lines by CFOP, then the summaries.
    declare(quLFApurPorMunicENT, {{"MUNICIPIO", FieldType::String, 50}, {"UF", FieldType::String, 3},
                                  {"CFOP_DESC", FieldType::String, 100}});
    // MUNICIPIO is 70 wide for the exits, against 50 for the entries and for both summaries, so
    // this declaration cannot be merged with the one above.
    declare(quLFApurPorMunicSAI, {{"MUNICIPIO", FieldType::String, 70}, {"UF", FieldType::String, 3},
                                  {"CFOP_DESC", FieldType::String, 100}});
    // The summaries have no CFOP_DESC: they add up over the CFOPs, leaving one level less than the
    // detail queries.
    for (Query* q : {&quLFApurPorMunicResENT, &quLFApurPorMunicResSAI})
        declare(*q, {{"MUNICIPIO", FieldType::String, 50}, {"UF", FieldType::String, 3}});
    // By state.
    for (Query* q : {&quLFApurPorUfENT, &quLFApurPorUfSAI})
        declare(*q, {{"UF", FieldType::String, 3}, {"CFOP_DESC", FieldType::String, 100}});
    for (Query* q : {&quLFApurPorUfResENT, &quLFApurPorUFResSAI})
        declare(*q, {{"UF", FieldType::String, 3}});
    for (Query* q : {&quLFApurPorMunicENT, &quLFApurPorMunicResENT, &quLFApurPorMunicSAI, &quLFApurPorMunicResSAI,
                     &quLFApurPorUfENT, &quLFApurPorUfResENT, &quLFApurPorUfSAI, &quLFApurPorUFResSAI}) {
        valores(*q);
        traceOpen(*q);
    }
    // Only the two entries' detail queries get period, book and page; the exits and the four
    // summaries do not have these fields.
    cabecalho(quLFApurPorMunicENT);
    cabecalho(quLFApurPorUfENT);

    // The names match the columns selected in AbreFrGare, one for one. A column added to that
    // statement or renamed there needs the same change here.
    declare(quGare, {{"IMCODIGORECEITA", FieldType::String, 50},
                     {"DATA_VCTO", FieldType::Date},
                     {"VALOR_DCTO", FieldType::Numeric, 0, 4},
                     {"DATA_EMISSAO", FieldType::Date},
                     {"APDATA_INICIO", FieldType::DateTime},
                     {"IMDIAVENCIMENTO", FieldType::Integer},
                     {"APITDESCRICAO", FieldType::String, 200}});
    quGare.addCalculatedField(QStringLiteral("DTVCTO"), FieldType::String, 10);
    // The handler fills DTVCTO, which is not in the statement, from the day in the row and the
    // module's clock. It captures `this` for relogio(), so it must not run after the module is
    // gone.
    quGare.onCalcFields = [this](DataSet& d) {
        // The day is null when the outer join finds no ALFC30IM row for the assessment.
        // VencimentoGare then receives 0 rather than a null.
        const Field& dia = d.fieldByName(QStringLiteral("IMDIAVENCIMENTO"));
        d.fieldByName(QStringLiteral("DTVCTO"))
            .setValue(VencimentoGare(dia.isNull() ? 0 : int(dia.asInteger()), relogio()));
    };

    // Only the fields are set here; the dataset is not created. LimpaJvDinamico and
    // AdcionaJvDinamico each create it on first use.
    JvMDDinamico.addField(QStringLiteral("Descricao"), FieldType::String, 1000);
    JvMDDinamico.addField(QStringLiteral("Quebra"), FieldType::String, 1000);
    JvMDDinamico.addField(QStringLiteral("tipo"), FieldType::String, 2);
    JvMDDinamico.addField(QStringLiteral("titulo"), FieldType::String, 1000);
}

// The parameters go in pairs, detail then summary, entries before exits. All four have the same
// type, so the compiler will not notice two that are swapped; AbreFrLFApurPorUF follows the same
// order.
void TdmRelCTB::AbreFrLFApurPorMunic(const Query& entradas, const Query& resumoEntradas, const Query& saidas,
                                     const Query& resumoSaidas)
{
    quLFApurPorMunicENT.copyFrom(entradas);
    quLFApurPorMunicResENT.copyFrom(resumoEntradas);
    quLFApurPorMunicSAI.copyFrom(saidas);
    quLFApurPorMunicResSAI.copyFrom(resumoSaidas);
    ug::ExibirRelatorioFR(*RelApurPorMunic(*this));
}

void TdmRelCTB::AbreFrLFApurPorUF(const Query& entradas, const Query& resumoEntradas, const Query& saidas,
                                  const Query& resumoSaidas)
{
    quLFApurPorUfENT.copyFrom(entradas);
    quLFApurPorUfResENT.copyFrom(resumoEntradas);
    quLFApurPorUfSAI.copyFrom(saidas);
    quLFApurPorUFResSAI.copyFrom(resumoSaidas);
    ug::ExibirRelatorioFR(*RelApurPorUF(*this));
}

// Unlike the other openers, this one runs its own statement, for the assessment `codigo`. Errors
// derived from std::exception end here: they are shown to the user and not passed on, so the
// caller cannot tell a printed form from a failed one.
void TdmRelCTB::AbreFrGare(int codigo)
{
    try {
        // The query belongs to the module and may still be open from an earlier call, so it is
        // closed before its statement changes.
        quGare.close();
        // The assessment's lines in order: the form prints the first.
        quGare.setSql(QStringLiteral(
            "select im.IMCODIGORECEITA, cp.DATA_VCTO, cp.VALOR_DCTO, cp.DATA_EMISSAO, ap.APDATA_INICIO, "
            "im.IMDIAVENCIMENTO, apit.APITDESCRICAO "
            "from ALFM20AP ap "
            "left outer join ALFC30IM im on im.IMCODIGO = ap.IMCODIGO "
            "left outer join ALFM20APIT apit on apit.APCODIGO = ap.APCODIGO "
            "left outer join AATC01AS sit on sit.ASCODIGO = ap.ASCODIGO "
            "left outer join ACPC6001 cp on cp.NUMERO_DOCUMENTO = ap.NUMERO_DOCUMENTO and cp.PGLOCAL = ap.PGLOCAL "
            "and cp.CODIGO_FORNECEDOR = ap.CODIGO_FORNECEDOR and cp.SEQUENCIA_DOCUMENTO = ap.SEQUENCIA_DOCUMENTO "
            "where ap.APCODIGO = :APCODIGO "
            "order by apit.APITSEQUENCIA"));
        // The parameter is set after the statement that names it and before opening. The joins are
        // outer ones, so an assessment without tax, item or payable still returns a row, with
        // nulls in those columns; one with three items returns three rows.
        quGare.setParam(QStringLiteral("APCODIGO"), qint64(codigo));
        quGare.open();
        // Inside the try, so a failure while building or showing the form is reported in the same
        // way as one in the query.
        ug::ExibirRelatorioFR(*RelGare(*this));
    } catch (const std::exception& e) {
        // Tested before anything else is done with the exception: an aborted operation ends
        // without a message.
        if (ug::OperacaoAbortada(e))
            return;
        // The text is kept because it may be shown twice.
        const QString texto = ug::TratarExcecao(e);
        ug::MostraAviso(QStringLiteral("Ocorreu um problema ao abrir dados.\r") + texto, false);
        // With this flag on, a second message repeats the text with the method's name, to locate
        // the failure.
        if (ug::dmGlobal->bDetectarErroSQL)
            ug::MostraAviso(QStringLiteral("[AbreFrGare]\r") + texto, false);
    }
}

// Leaves the dataset active and with no rows, whatever its state before. It is created first if
// needed, because emptying requires an active dataset.
void TdmRelCTB::LimpaJvDinamico()
{
    if (!JvMDDinamico.isActive())
        JvMDDinamico.createDataSet();
    JvMDDinamico.emptyDataSet();
}

// Adds one row at the end and keeps those already there, so a new list should start with
// LimpaJvDinamico. The active test lets it also work as the very first call.
void TdmRelCTB::AdcionaJvDinamico(const QString& Descricao, const QString& Quebra, const QString& Titulo,
                                  const QString& Tipo)
{
    const QString mark = QStringLiteral("[TdmRelCTB.AdcionaJvDinamico]");
    ug::Log(mark, QStringLiteral("***INICIO"));
    if (!JvMDDinamico.isActive())
        JvMDDinamico.createDataSet();
    JvMDDinamico.append();
    JvMDDinamico.fieldByName(QStringLiteral("Descricao")).setValue(Descricao);
    JvMDDinamico.fieldByName(QStringLiteral("Quebra")).setValue(Quebra);
    JvMDDinamico.fieldByName(QStringLiteral("titulo")).setValue(Titulo);
    JvMDDinamico.fieldByName(QStringLiteral("tipo")).setValue(Tipo);
    // Until this call the row is only being edited; post() makes it part of the dataset.
    JvMDDinamico.post();
    // Reached only when the row was posted: a start line in the log without this one points to an
    // exception in between.
    ug::Log(mark, QStringLiteral("***FIM"));
}

}  // namespace ctb::frame
