// The report data module's assessment datasets and their openers: ICMS, IPI,
// PIS/COFINS and IR, the DIRF information, PIS/COFINS by CST and the ICMS credit
// adjudication.
#include "udmRelCTB.h"

#include "uDataCtbRegras.h"
#include "uExibirRelatorio.h"
#include "uRelApuracoes.h"
#include "uRelDIRFCSTAdjudicacao.h"

#include "Controls.h"

namespace ctb::frame {

using namespace ctb::db;

ui::FormVar<ui::Form> fmLFRelatorios64;

namespace {

// A float of the caller's statements and of the builders' rows: exact money.
constexpr FieldType Valor = FieldType::Numeric;
// Passed with each Valor field below, so the amounts keep exactly the decimals that Currency
// carries. QTD_VENDA is a quantity and sets its own number instead.
constexpr int Casas = Currency::Scale;

// The amount set of the assessment statements (without the PIS and COFINS rates).
void valoresApuracao(Query& q)
{
    // These columns are shared by the ICMS and IPI statements, both sides. PIS and COFINS
    // statements need the rates as well, so apuracaoPisCofins has its own list; a column added
    // here does not reach them.
    for (const char* c : {"VLR_CONTABIL", "ICMS_BC", "ICMS", "ICMS_SENTO", "ICMS_OUTROS", "ICMS_ST_BC", "ICMS_ST",
                          "IPI_BC", "IPI", "IPI_ISENTO", "IPI_OUTRAS", "PIS_BC", "PIS", "COFINS_BC", "COFINS"})
        q.addField(QString::fromLatin1(c), Valor, 0, Casas);
    q.addField(QStringLiteral("CANCELADO"), FieldType::String, 1);
}

// The header values the caller adds to the entries' rows.
void cabecalho(Query& q)
{
    // LIVRO is text here, while the registers by state and the ICMS adjudication rows declare it
    // as an integer. The helper of the same name in the registers by state is therefore not
    // interchangeable with this one.
    declare(q, {{"PERIODO", FieldType::String, 100}, {"LIVRO", FieldType::String, 3}, {"PAGINA", FieldType::Integer}});
}

// The ICMS and IPI statements by CFOP.
void apuracaoIcmsIpi(Query& q, int cfop, bool entradas)
{
    // `cfop` is the width of the text, not a code: 6 for ICMS and 50 for IPI, as defineApuracoes
    // passes them.
    q.addField(QStringLiteral("CFOP"), FieldType::String, cfop);
    valoresApuracao(q);
    declare(q, {{"CFOPDESC", FieldType::String, 50}, {"IMPDESCCFOP", FieldType::String, 1}});
    // Only the entries' query carries period, book and page. The exits' query has no such fields,
    // so a lookup of PERIODO has to go to the entries.
    if (entradas)
        cabecalho(q);
}

// CFOP is 50 wide because AbreFrxApurPisCofins may turn the column into code, separator and
// description. A code of 4 characters plus the 3 of " - " leaves 43 for the description.
void apuracaoPisCofins(Query& q, bool entradas)
{
    q.addField(QStringLiteral("CFOP"), FieldType::String, 50);
    for (const char* c : {"COFINS_ALIQ", "PIS_ALIQ", "VLR_CONTABIL", "PIS_BC", "PIS", "COFINS_BC", "COFINS"})
        q.addField(QString::fromLatin1(c), Valor, 0, Casas);
    if (entradas)
        cabecalho(q);
}

// Puts the text field first and the amounts after it, in the order given. An empty list leaves a
// dataset of text alone, which is what the message datasets use.
void campos(ClientDataSet& cds, const QString& texto, int tamanho, std::initializer_list<const char*> valores)
{
    cds.addField(texto, FieldType::String, tamanho);
    for (const char* v : valores)
        cds.addField(QString::fromLatin1(v), Valor, 0, Casas);
}

// The caller's DIRF totals, the entries' or the exits' (`fim`).
void totaisDIRF(Query& q, const QString& fim)
{
    // The suffix is joined to each name, so "ENT" gives DOCUMENTOENT and VALORCONTABILENT, and
    // "SAI" gives DOCUMENTOSAI and VALORCONTABILSAI. The entries' and exits' totals thus never
    // share a field name.
    q.addField(QStringLiteral("DOCUMENTO") + fim, FieldType::Integer);
    for (const char* c : {"VALORCONTABIL", "IRRF", "INSS", "COFINS", "CSLL", "PIS", "ISSQN", "TOTALSUBTRAIR"})
        q.addField(QString::fromLatin1(c) + fim, Valor, 0, Casas);
}

// Item 1 of the fiscal-book report window's options, "Descrição da Natureza";
// unticked while the window does not exist.
bool descricaoNatureza()
{
    // Each step tolerates absence: no window gives a null list, and findChild gives null when no
    // check list has that name. Either way the answer is false and the plain CFOP stays.
    ui::Form* janela = fmLFRelatorios64;
    const auto* opcoes = janela ? janela->findChild<ui::CheckListBox*>(QStringLiteral("cklsOpcoesRel")) : nullptr;
    // Items count from 0, so index 1 is the second one. The count test comes first to keep the
    // index in range: a list with a single item answers false without being asked for item 1.
    return opcoes && opcoes->count() > 1 && opcoes->checked(1);
}

}  // namespace

// Declares the fields of the queries the openers fill, hooks up their tracing, then declares the
// in-memory datasets and creates them. Creation comes last because a dataset is built from the
// fields it has at that moment; a field added after the final loop would not be part of it.
void TdmRelCTB::defineApuracoes()
{
    apuracaoIcmsIpi(quLFApurIcmsENT, 6, true);
    apuracaoIcmsIpi(quLFApurIcmsSAI, 6, false);
    apuracaoIcmsIpi(quLFApurIpiENT, 50, true);
    apuracaoIcmsIpi(quLFApurIpiSAI, 50, false);
    apuracaoPisCofins(quLFApurPisCofins, true);
    apuracaoPisCofins(quLFApurPisCofinsSAI, false);

    // Income tax has a single query for the whole report, so the header fields go straight into it
    // rather than into an entries' half.
    quLFApurIR.addField(QStringLiteral("CFOP"), FieldType::String, 50);
    for (const char* c : {"IR_ALIQ", "VLR_CONTABIL", "IR_BC", "IR"})
        quLFApurIR.addField(QString::fromLatin1(c), Valor, 0, Casas);
    cabecalho(quLFApurIR);

    declare(quLFDIRF, {{"NRODOCUMENTO", FieldType::String, 6},
                       {"DATADOCUMENTO", FieldType::Date},
                       {"OPERACAO", FieldType::String, 1}});
    for (const char* c : {"VALORCONTABIL", "IRRF", "INSS", "COFINS", "CSLL", "PIS", "ISSQN", "TOTALSUBTRAIR"})
        quLFDIRF.addField(QString::fromLatin1(c), Valor, 0, Casas);
    // The header fields have their own prefixed names and widths here, so cabecalho() does not
    // fit. They are declared after the amounts, in a second call, which keeps the field order as
    // document, amounts, header.
    declare(quLFDIRF, {{"sPERIODO", FieldType::String, 30},
                       {"sLIVRO", FieldType::String, 20},
                       {"iPAGINA", FieldType::Integer},
                       {"iCont", FieldType::Integer}});
    totaisDIRF(quLFDIRFTotaisENT, QStringLiteral("ENT"));
    totaisDIRF(quLFDIRFTotaisSAI, QStringLiteral("SAI"));

    declare(quLFConsPisCofinsPorCST,
            {{"CST_PIS", FieldType::String, 2}, {"CST_COFINS", FieldType::String, 2}, {"CFOP", FieldType::String, 5}});
    for (const char* c : {"TOTAL_ITEM", "PIS_BASE", "COFINS_BASE", "PIS_VALOR", "COFINS_VALOR"})
        quLFConsPisCofinsPorCST.addField(QString::fromLatin1(c), Valor, 0, Casas);
    // Same three names as cabecalho(), but PERIODO is 32 wide instead of 100 and LIVRO 10 instead
    // of 3, hence the separate declaration.
    declare(quLFConsPisCofinsPorCST,
            {{"PERIODO", FieldType::String, 32}, {"LIVRO", FieldType::String, 10}, {"PAGINA", FieldType::Integer}});

    // quLFApurIR writes no trace lines.
    for (Query* q : {&quLFApurIcmsENT, &quLFApurIcmsSAI, &quLFApurIpiENT, &quLFApurIpiSAI, &quLFApurPisCofins,
                     &quLFApurPisCofinsSAI, &quLFDIRF, &quLFDIRFTotaisENT, &quLFDIRFTotaisSAI,
                     &quLFConsPisCofinsPorCST})
        traceOpen(*q);

    // The builders' rows, open and empty from the start.
    const QString descricao = QStringLiteral("DESCRICAO");
    // Subtotals and totals, for entries and exits, share one layout, so a change to the list
    // applies to all four datasets alike.
    for (ClientDataSet* c : {&cdsLFApurIcmsSubEnt, &cdsLFApurIcmsTotEnt, &cdsLFApurIcmsSubSAI, &cdsLFApurIcmsTotSAI})
        campos(*c, descricao, 60,
               {"VALOR_CONTABIL", "BASE_CALCULO", "IMPOSTO_CREDITADO", "ISENTAS", "OUTRAS", "BASE_ICMS_ST", "ICMS_ST"});
    // The ICMS layout without its last two columns, the base and amount of ICMS_ST.
    for (ClientDataSet* c : {&cdsLFApurIpiSubEnt, &cdsLFApurIpiTotEnt, &cdsLFApurIpiSubSai, &cdsLFApurIpiTotSai})
        campos(*c, descricao, 60, {"VALOR_CONTABIL", "BASE_CALCULO", "IMPOSTO_CREDITADO", "ISENTAS", "OUTRAS"});
    for (ClientDataSet* c : {&cdsLFApurPisCofinsSubEnt, &cdsLFApurPisCofinsTotEnt, &cdsLFApurPisCofinsSubSAI,
                             &cdsLFApurPisCofinsTotSAI})
        campos(*c, descricao, 60, {"VALOR_CTB", "BASE_PIS", "BASE_COFINS", "VALOR_PIS", "VALOR_COFINS"});
    // The empty list gives rows with just DESCRICAO: these hold lines of up to 300 characters,
    // with any figure already written into the text.
    for (ClientDataSet* c : {&cdsLFApurIpiIcmsMensCred, &cdsLFApurIpiIcmsMensDeb, &cdsLFApurIpiIcmsMensApur,
                             &cdsLFApurPisCofinsMensCred, &cdsLFApurPisCofinsMensDeb, &cdsLFApurPisCofinsMensApur})
        campos(*c, descricao, 300, {});
    // This dataset and the next two are also text alone, but name their field LINHA or MENSAGEM,
    // so they cannot join the loop above. Reading DESCRICAO from them would find no such field.
    campos(cdsLFApurIpiIcmsSaldosTransp, QStringLiteral("LINHA"), 300, {});
    campos(cdsLFApurIcmsMensDIF, QStringLiteral("MENSAGEM"), 300, {});
    campos(cdsLFApurIpiMensDIF, QStringLiteral("MENSAGEM"), 300, {});

    ClientDataSet& adj = cdsLFAdjCredICMS;
    adj.addField(QStringLiteral("PRODUTO"), FieldType::String, 11);
    adj.addField(QStringLiteral("DESCRICAO"), FieldType::String, 40);
    adj.addField(QStringLiteral("NOTA_VENDA"), FieldType::String, 10);
    // Six decimals, not Casas, so fractional quantities are not held to the scale of money.
    adj.addField(QStringLiteral("QTD_VENDA"), FieldType::Numeric, 0, 6);  // a quantity
    adj.addField(QStringLiteral("CLIENTE"), FieldType::String, 60);
    adj.addField(QStringLiteral("UF_VENDA"), FieldType::String, 3);
    adj.addField(QStringLiteral("DATA_VENDA"), FieldType::DateTime);
    adj.addField(QStringLiteral("NOTA_COMPRA"), FieldType::String, 10);
    adj.addField(QStringLiteral("VALOR_ST"), Valor, 0, Casas);
    adj.addField(QStringLiteral("PERIODO"), FieldType::String, 100);
    adj.addField(QStringLiteral("LIVRO"), FieldType::Integer);
    adj.addField(QStringLiteral("PAGINA"), FieldType::Integer);

    // Creation follows the list in DadosConstrutores(), not the declarations above. A new dataset
    // has to be added in both places, or it keeps its fields but is never created here.
    for (ClientDataSet* c : DadosConstrutores())
        c->createDataSet();
}

// The pointers refer to members of this data module, so they are valid while it lives and the
// caller must not delete them. defineApuracoes relies on the list being complete.
std::vector<ClientDataSet*> TdmRelCTB::DadosConstrutores()
{
    return {&cdsLFApurIcmsSubEnt,        &cdsLFApurIcmsTotEnt,        &cdsLFApurIcmsSubSAI,
            &cdsLFApurIcmsTotSAI,        &cdsLFApurIpiSubEnt,         &cdsLFApurIpiTotEnt,
            &cdsLFApurIpiSubSai,         &cdsLFApurIpiTotSai,         &cdsLFApurPisCofinsSubEnt,
            &cdsLFApurPisCofinsTotEnt,   &cdsLFApurPisCofinsSubSAI,   &cdsLFApurPisCofinsTotSAI,
            &cdsLFApurIpiIcmsMensCred,   &cdsLFApurIpiIcmsMensDeb,    &cdsLFApurIpiIcmsMensApur,
            &cdsLFApurPisCofinsMensCred, &cdsLFApurPisCofinsMensDeb,  &cdsLFApurPisCofinsMensApur,
            &cdsLFApurIpiIcmsSaldosTransp, &cdsLFApurIcmsMensDIF,     &cdsLFApurIpiMensDIF,
            &cdsLFAdjCredICMS};
}

// Both queries are copied before the report is built, because the report is built over this module
// and not over the caller's queries. The other openers that receive queries keep the same order.
void TdmRelCTB::AbreFrxApurICMS(const Query& entradas, const Query& saidas)
{
    quLFApurIcmsENT.copyFrom(entradas);
    quLFApurIcmsSAI.copyFrom(saidas);
    ug::ExibirRelatorioFR(*RelApuracao(*this, Apuracao::Icms));
}

void TdmRelCTB::AbreFrxApurIPI(const Query& entradas, const Query& saidas)
{
    quLFApurIpiENT.copyFrom(entradas);
    quLFApurIpiSAI.copyFrom(saidas);
    ug::ExibirRelatorioFR(*RelApuracao(*this, Apuracao::Ipi));
}

void TdmRelCTB::AbreFrxApurPisCofins(const Query& entradas, const Query& saidas)
{
    quLFApurPisCofins.copyFrom(entradas);
    quLFApurPisCofinsSAI.copyFrom(saidas);
    // The statements are edited after copyFrom, which brings the caller's SQL with it. The match
    // is on exact text, case included: a statement that spells the column differently stays as it
    // is. When it matches, a row with code 5102 shows "5102 - " and its description, and the
    // statement must already provide the alias `op`.
    if (descricaoNatureza())
        for (Query* q : {&quLFApurPisCofins, &quLFApurPisCofinsSAI})
            q->setSql(QString(q->sql()).replace(QStringLiteral("it.fmitcfop as CFOP,"),
                                                QStringLiteral("it.fmitcfop||' - '||op.desc_natureza as CFOP,")));
    ug::ExibirRelatorioFR(*RelApuracao(*this, Apuracao::PisCofins));
}

// One query feeds this report; the second parameter is left unnamed and is not read.
void TdmRelCTB::AbreFrxApurIR(const Query& consulta, const Query&)
{
    quLFApurIR.copyFrom(consulta);
    ug::ExibirRelatorioFR(*RelApuracaoIR(*this));
}

// Each of the three queries keeps its own dataset: the documents line by line, and one set of
// totals per side, whose fields carry the ENT or SAI suffix.
void TdmRelCTB::AbreFrCPLF_DIRF(const Query& documentos, const Query& totaisEntradas, const Query& totaisSaidas)
{
    quLFDIRF.copyFrom(documentos);
    quLFDIRFTotaisENT.copyFrom(totaisEntradas);
    quLFDIRFTotaisSAI.copyFrom(totaisSaidas);
    ug::ExibirRelatorioFR(*RelDIRF(*this));
}

void TdmRelCTB::AbreFrLFConsPisCofinsPorCST(const Query& consulta)
{
    quLFConsPisCofinsPorCST.copyFrom(consulta);
    ug::ExibirRelatorioFR(*RelConsPisCofinsPorCST(*this));
}

// Copies nothing, unlike the openers above. The adjudication rows live in cdsLFAdjCredICMS, which
// starts out empty, so they must be in place before this call. The argument is not read.
void TdmRelCTB::AbreFrLFAdjCredICMS(const Query*)
{
    ug::ExibirRelatorioFR(*RelAdjCredICMS(*this));
}

}  // namespace ctb::frame
