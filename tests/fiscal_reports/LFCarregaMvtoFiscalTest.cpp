// The fiscal-book movement loader over one month of book lines, documents and
// items: which statement the switches pick and its columns, the coupon series,
// the service exclusion, the period, the marks, cancelled documents, the lists
// and the import switch, the difference filter, and the markers the template
// road rewrites.
#include "FiscalFixture.h"
#include "LFConsultas.h"
#include "LFRelatoriosJanela.h"
#include "DbError.h"
#include "Query.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uJanelasRelatoriosFiscais.h"
#include "uLFCarregaMvtoFiscal.h"
#include "uLFRelatoriosRotinas.h"

#include <QDateTime>
#include <map>

using namespace ctb;
using namespace ctb::fiscal_reports;
using ctb::test::campos;
using ctb::test::chaves;
using ctb::test::Colunas;
using ctb::test::somas;

namespace {

// The prefix by which the loader's own trace lines are picked out, so traces written by other code
// do not disturb the comparisons.
const QString Marca = QStringLiteral("[TfmLFRelatorios64.CarregaMvtoFiscal]");

// The amount is given as text so that values such as 99.994 arrive exact. The optional from parse
// is opened unchecked, so the text must be a valid amount.
Currency dinheiro(const char* texto) { return *Currency::parse(texto); }
// Midnight in March 2024 unless told otherwise. The time matters for one line, on the last day at
// 14:30, which a period ending at midnight of that day would lose.
QDateTime dia(int d, int m = 3, QTime hora = QTime(0, 0)) { return QDateTime(QDate(2024, m, d), hora); }

// One movement: its document (unless it has none), one item and one book line.
struct Mov {
    // The defaults describe a plain exit of 100 in operation 501, so a call to lancar() names only
    // what makes its movement different. S is an exit and E an entry, written to the document and
    // to the book line alike.
    QString mov = "S";
    QString cfop = "05102";
    QString operacao = "501";
    QString serie = "01";
    QString uf = "SC";
    QString emitente = "00001";
    Currency valor = Currency(100);
    // Stands for the parts of the value. With base equal to valor the movement has no difference;
    // a smaller base puts the value over its parts, and a larger one puts it under.
    Currency base = Currency(100);
    // Exits are selected by the document date and entries by the movement date. Movements that
    // give the two dates in different months show which one a statement reads.
    QDateTime dataDoc = dia(5), dataMov = dia(5);
    bool cancelado = false;
    // The line is then written with document code 0 and gets no item, so an item-level statement
    // has to count the line itself in place of an item.
    bool semDocumento = false;
    QString numero = "000100";
    // When filled, the detail shows this number in place of the line's own. Left empty, it is
    // stored as null.
    QString nfe;
    Currency pis = dinheiro("1.65"), cofins = dinheiro("7.6");
    // Stored on the book line only; the document and the item carry no company. An item-level
    // statement can tell whose document it is only by going through the lines.
    int empresa = 1;  // the book line's IAUX2
    QString filial = "01";
    Currency st;  // RICMS_SUBSTITUICAO
};

const FlagsLF Ent{.bEntrada = true};
const FlagsLF Sai{.bSaida = true};

}  // namespace

// SetUp writes one month of movements, and each test loads it through carregar() with its own
// switches, context and filter. The amounts were picked to be told apart in a total, so most
// expected figures are sums that can be traced back to the calls in SetUp. Lines added by a test
// come on top of that month. Changing or adding a movement in SetUp therefore moves the figures of
// many tests.
class LFCarregaMvtoFiscalTest : public LFLivrosJanelaTest {
protected:
    void SetUp() override
    {
        // The base may have skipped the test, which ends its own SetUp but not this one, hence the
        // question before fx is used.
        LFLivrosJanelaTest::SetUp();
        if (IsSkipped())
            return;
        // Each operation has a nature of its own, so a summary by operation and one by CFOP can be
        // checked against each other. Operation 401, with 04102, belongs to neither direction's
        // groups.
        const std::pair<const char*, const char*> operacoes[] = {
            {"101", "01102"}, {"201", "02102"}, {"301", "03102"}, {"501", "05102"}, {"601", "06102"},
            {"602", "06101"}, {"701", "07102"}, {"401", "04102"}};
        // The codes have five characters with a leading zero, so the second one is the group.
        // Groups 1 to 3 get type 5 and the others type 1: 03102 gives 5, while 04102 and 05102
        // give 1.
        for (const auto& [codigo, cfop] : operacoes)
            fx->operacao({.codigo = codigo, .cfop = cfop, .tipo = QString(cfop).mid(1, 1) < "4" ? "5" : "1"});
        // The next two operations are the ones the ICMS and IPI reports leave out: one is marked
        // as a service, the other as falling under neither tax. They keep 05933 and 05949 visible
        // in the remaining reports.
        fx->operacao({.codigo = "502", .cfop = "05933", .servico = "S"});
        fx->operacao({.codigo = "503", .cfop = "05949", .colunas = {{"OFENQUADRAICMS", "N"}, {"OFENQUADRAIPI", "N"}}});
        // Supplier and customer share the code 00001 but live in different towns, so a statement
        // that joined the wrong table would show the wrong municipality.
        fx->fornecedor({.codigo = "00001", .municipio = "0003"});  // Blumenau
        fx->cliente({.codigo = "00001", .municipio = "0004"});     // Joinville

        // Entries, dated by their movement: the first document is of February.
        lancar({.mov = "E", .cfop = "01102", .operacao = "101", .dataDoc = dia(28, 2), .dataMov = dia(10)});
        // Dated the 5th by default, earlier than the first entry's movement on the 10th but later
        // than its document in February. The test on the detail's order depends on this.
        lancar({.mov = "E", .cfop = "02102", .operacao = "201", .valor = Currency(200), .base = Currency(200)});
        lancar({.mov = "E", .cfop = "03102", .operacao = "301", .valor = Currency(300), .base = Currency(300)});
        // The document is of March but the goods came in on 1 April. Entries go by movement, so
        // this line stays out, and 01102 is expected at 100 instead of 200.
        lancar({.mov = "E", .cfop = "01102", .operacao = "101", .dataDoc = dia(5), .dataMov = dia(1, 4)});
        // Exits; as printed, to the cent: the group 0.005 over its parts (100,005
        // against 100) prints the same cents and carries no mark, the 0.006 one
        // (100 against 99,994, printed 99,99) does, the negative never.
        lancar({.valor = dinheiro("100.005"), .base = Currency(100), .numero = "000101", .nfe = "000123456"});
        lancar({.cfop = "06102", .operacao = "601", .uf = "PR", .base = dinheiro("99.994")});
        // The parts exceed the value by 10. The difference is negative, so 06101 is expected
        // without a mark.
        lancar({.cfop = "06101", .operacao = "602", .uf = "RS", .base = Currency(110)});
        lancar({.cfop = "07102", .operacao = "701", .uf = "EX", .valor = Currency(700), .base = Currency(700)});
        // Group 4 is read neither as an entry nor as an exit, though the movement is an exit. It
        // appears only when no direction is asked for, and its 400 is in no exit total.
        lancar({.cfop = "04102", .operacao = "401", .valor = Currency(400), .base = Currency(400)});
        // The two coupon series have different amounts, 10 and 20, so a total at item level tells
        // which of them was kept.
        lancar({.serie = "RZ", .valor = Currency(10), .base = Currency(10)});
        lancar({.serie = "03", .valor = Currency(20), .base = Currency(20)});
        // Belongs in the detail, marked as cancelled, and in no summary. Its 50 would show in
        // 05102 at once.
        lancar({.valor = Currency(50), .base = Currency(50), .cancelado = true, .numero = "000150"});
        lancar({.valor = Currency(30), .base = Currency(30), .semDocumento = true, .numero = "000130"});
        lancar({.cfop = "05933", .operacao = "502", .valor = Currency(60), .base = Currency(60)});
        lancar({.cfop = "05949", .operacao = "503", .valor = Currency(70), .base = Currency(70)});
        // The last day of the period, in the afternoon: the upper limit has to take in the whole
        // day.
        lancar({.valor = Currency(5), .base = Currency(5), .dataDoc = dia(31, 3, QTime(14, 30)), .dataMov = dia(31)});
        // The counterpart of the April entry: the movement is in March but the document is of
        // April, and exits go by document. Its 9 must not appear in any total for exits.
        lancar({.valor = Currency(9), .base = Currency(9), .dataDoc = dia(1, 4), .dataMov = dia(20)});
    }

    // Writes the document, then its item, then the book line, since the item and the line need the
    // document's code. Returns the code of the line, which the test on the company's figures uses
    // to reach the document behind it.
    int lancar(const Mov& m)
    {
        // Stays 0 for a movement without a document, and the line is then stored with that code.
        int doc = 0;
        if (!m.semDocumento) {
            doc = fx->documentoLivro({.operacao = m.mov,
                                      .cancelado = m.cancelado ? "S" : "N",
                                      .documento = m.numero,
                                      .emitente = m.emitente,
                                      .serie = m.serie,
                                      .colunas = {{"FMNFAPURACAO", "A"},
                                                  {"MELOCAL", m.filial},
                                                  {"MENFEDOCUMENTO", m.nfe.isEmpty() ? db::Value() : db::Value(m.nfe)},
                                                  {"FMNFDATADOCUMENTO", m.dataDoc},
                                                  {"FMNFDATAMOVIMENTO", m.dataMov}}});
            // The item has both the operation, in MEITCFOP, and the CFOP. It takes the same value
            // and base as the line, so the difference of a group comes out alike whether it is
            // read from lines or from items.
            fx->itemLivro({.documento = doc,
                           .cfop = m.cfop,
                           .valor = m.valor,
                           .colunas = {{"MEITCFOP", m.operacao},
                                       {"FMITICMSBASE", m.base},
                                       {"FMITPISALIQUOTA", m.pis},
                                       {"FMITCOFINSALIQUOTA", m.cofins}}});
        }
        // Written for every movement. The cancelled flag is set here as well as on the document,
        // because a line without a document has no other place to take it from.
        return fx->linhaLivro({.documento = doc,
                               .cfop = m.cfop,
                               .movimento = m.mov,
                               .cancelado = m.cancelado ? "S" : "N",
                               .valor = m.valor,
                               .empresa = m.empresa,
                               .base = m.base,
                               .numero = m.numero,
                               .emitente = m.emitente,
                               .operacao = m.operacao,
                               .serie = m.serie,
                               .filial = m.filial,
                               .substituicao = m.st,
                               .colunas = {{"ESTADO", m.uf},
                                           {"ESPECIE", "NF"},
                                           {"DATA_DOC_FIS", m.dataDoc},
                                           {"DATA_MOV_ENT", m.dataMov}}});
    }

    FiltroLF filtro() const { return {QDate(2024, 3, 1), QDate(2024, 3, 31)}; }
    // The default report is one that does not leave services out. Tests that do not name a report
    // therefore see 05933 and 05949 among the exits.
    ContextoRelatorio contexto(const QString& relatorio = QStringLiteral("Apuração > Apuração por Estado")) const
    {
        ContextoRelatorio c;
        c.relatorio = relatorio;
        c.serieCupom = QStringLiteral("RZ");
        return c;
    }
    // An empty importacao applies no import filter; S and N are tried in the test on the lists.
    std::unique_ptr<db::Query> carregar(const FlagsLF& flags, const ContextoRelatorio& c, const FiltroLF& f,
                                        const QString& importacao = QString())
    {
        return CarregaMvtoFiscal(c, f, flags, importacao);
    }
    std::unique_ptr<db::Query> carregar(const FlagsLF& flags) { return carregar(flags, contexto(), filtro()); }
};

TEST_F(LFCarregaMvtoFiscalTest, TheSwitchesPickTheStatementAndTheFilterLevel)
{
    using I = InstrucaoMvto;
    // The tail shared by the summaries by state and by municipality, which differ in their key
    // columns. The lists are compared in order, not as sets.
    const QStringList livro = {"VLR_CONTABIL", "ICMS_BC", "ICMS", "ICMS_SENTO", "ICMS_OUTROS", "ICMS_ST_BC",
                               "ICMS_ST", "IPI_BC", "IPI", "IPI_ISENTO", "IPI_OUTRAS", "PIS_BC", "PIS", "PIS_ALIQ",
                               "COFINS_BC", "COFINS", "COFINS_ALIQ", "CANCELADO", "ICMSDEST", "ICMSREM", "ICMSFCP",
                               "GIAAJUSTES", "GIAOUTRAS"};
    // The summary by CFOP has its own list: it adds ICMSTOTAL and ICMSUFREM, has no rate columns
    // and places the GIA columns before the ICMSDEST group.
    const QStringList porCFOP = {"CFOP", "VLR_CONTABIL", "ICMS_BC", "ICMSTOTAL", "ICMS", "ICMSUFREM",
                                 "ICMS_SENTO", "ICMS_OUTROS", "ICMS_ST_BC", "ICMS_ST", "IPI_BC", "IPI",
                                 "IPI_ISENTO", "IPI_OUTRAS", "PIS_BC", "PIS", "COFINS_BC", "COFINS", "CANCELADO",
                                 "GIAAJUSTES", "GIAOUTRAS", "ICMSDEST", "ICMSREM", "ICMSFCP"};
    const QStringList natureza = {"OPERACAO", "CFOP", "DESC_NATUREZA", "VLR_CONTABIL", "ICMS_BC", "ICMS",
                                  "ICMS_SENTO", "ICMS_OUTROS", "ICMS_ST_BC", "ICMS_ST", "IPI_BC", "IPI",
                                  "IPI_ISENTO", "IPI_OUTRAS", "PIS_BC", "PIS", "PIS_ALIQ", "COFINS_BC", "COFINS",
                                  "COFINS_ALIQ", "CANCELADO", "ICMSDEST", "ICMSREM", "ICMSFCP"};
    const QStringList aliquota = {"CFOP", "COFINS_ALIQ", "PIS_ALIQ", "VLR_CONTABIL", "PIS_BC", "PIS", "COFINS_BC",
                                  "COFINS", "IR_BC", "IR_ALIQ", "IR", "CSLL_BC", "CSLL_ALIQ", "CSLL"};
    // The detail names SERIE twice; the dataset keeps the first.
    const QStringList detalhe = {"DATA_MOV_ENT", "ESPECIE", "SERIE", "NUMERO_DOCUMENTO", "DATA_DOC_FIS",
                                 "EMITENTE", "ESTADO", "VLR_CONTABIL", "CODIGO_FISCAL", "BASE_CALCULO", "ALIQ_ICMS",
                                 "VL_ICMS", "VL_ISENTO", "VL_OUTRAS", "FMOBSERVACAO", "BASE_CALCULO_IPI", "ALIQ_IPI",
                                 "VALOR_IPI", "ISENTO_IPI", "OUTRAS_IPI", "CANCELADO", "COD_SIT", "FILIAL",
                                 "OPERACAO", "BASE_ICMSST", "VL_ICMSST", "VL_ICMSREM", "ICMSDEST", "ICMSREM",
                                 "ICMSFCP", "GIAAJUSTES", "GIAOUTRAS", "VALOR_CONTABIL"};
    // The second value of escolha is the filter level, true where the statement reads the items.
    // One set of flags is used for the choice and for the load, so the two are checked to agree.
    struct Caso {
        const char* nome;
        FlagsLF flags;
        EscolhaMvto escolha;
        QStringList colunas;
    };
    // The last rows fix which switch wins when several are set: the rates come before the nature
    // and before the CFOP, the nature before the CFOP, the state before the municipality. With no
    // direction and no grouping the detail is chosen, as with a direction alone.
    const Caso casos[] = {
        {"book detail", Ent, {I::Detalhe, false}, detalhe},
        {"book by nature", FlagsLF{.bEntrada = true, .bAgruparCFOPItem = true}, {I::PorNatureza, true}, natureza},
        {"book by state", FlagsLF{.bSaida = true, .bAgruparUF = true}, {I::PorUF, false}, QStringList{"UF"} + livro},
        {"book by state and CFOP", FlagsLF{.bSaida = true, .bAgruparUFCFOP = true}, {I::PorUFCFOP, false},
         QStringList{"UF", "CFOP", "CFOP_DESC"} + livro},
        {"ICMS, IPI, GIA", FlagsLF{.bEntrada = true, .bAgruparCFOP = true}, {I::PorCFOP, false}, porCFOP},
        {"PIS/COFINS", FlagsLF{.bSaida = true, .bAgruparCFOPItem = true, .bAgruparItemAliquota = true},
         {I::PorCFOPAliquota, true}, aliquota},
        {"by municipality", FlagsLF{.bEntrada = true, .bAgruparMunicipioUF = true}, {I::PorMunicipioUF, false},
         QStringList{"MUNICIPIO", "UF"} + livro},
        {"by municipality and CFOP", FlagsLF{.bSaida = true, .bAgruparMunicipioUFCFOP = true},
         {I::PorMunicipioUFCFOP, false},
         QStringList{"MUNICIPIO", "UF", "CFOP", "CFOP_DESC"} + livro},
        {"no direction", FlagsLF{}, {I::Detalhe, false}, detalhe},
        {"rates before CFOP", FlagsLF{.bEntrada = true, .bAgruparCFOP = true, .bAgruparItemAliquota = true},
         {I::PorCFOPAliquota, true}, aliquota},
        {"nature before CFOP", FlagsLF{.bEntrada = true, .bAgruparCFOPItem = true, .bAgruparCFOP = true},
         {I::PorNatureza, true}, natureza},
        {"state before municipality", FlagsLF{.bSaida = true, .bAgruparUF = true, .bAgruparMunicipioUF = true},
         {I::PorUF, false}, QStringList{"UF"} + livro},
    };
    for (const Caso& c : casos) {
        // Checked apart from the load, so a failure here points at the choice and one further down
        // at the text of the statement.
        EXPECT_EQ(EscolherInstrucaoMvto(c.flags), c.escolha) << c.nome;
        std::unique_ptr<db::Query> q = carregar(c.flags);
        EXPECT_TRUE(q->isActive()) << c.nome;
        EXPECT_EQ(campos(*q), c.colunas) << c.nome;
        // SetUp provides movements for each case, so an empty result means that a condition or a
        // join has lost them.
        EXPECT_FALSE(q->eof()) << c.nome;
    }
    // A book-line statement cannot be filtered on items: refused before the database.
    trace.clear();
    // The per-item loaders take this same pair of switches for their summary by state. Here the
    // state statement reads book lines while bAgruparCFOPItem asks for a filter on items, and the
    // two cannot be combined.
    EXPECT_THROW(carregar(FlagsLF{.bSaida = true, .bAgruparCFOPItem = true, .bAgruparUF = true}), db::UsageError);
    // Not even the start line was written, so the refusal comes before the loader begins its work.
    // That is why the trace is cleared just above.
    EXPECT_TRUE(traceOf(Marca).isEmpty());
}

// The search of the report window, key by key, hands each builder the statements
// of its loader calls, open, read for the key picked.
TEST_F(LFCarregaMvtoFiscalTest, EachReportOfTheWindowGetsItsStatements)
{
    RegistrarJanelasRelatoriosFiscais();
    // Three leading columns are enough to tell the statements apart. Two are not: by municipality,
    // the summaries with and without the CFOP both begin with MUNICIPIO, UF.
    const QString detalhe = "DATA_MOV_ENT,ESPECIE,SERIE", natureza = "OPERACAO,CFOP,DESC_NATUREZA",
                  uf = "UF,VLR_CONTABIL,ICMS_BC", ufCfop = "UF,CFOP,CFOP_DESC", cfop = "CFOP,VLR_CONTABIL,ICMS_BC",
                  aliquota = "CFOP,COFINS_ALIQ,PIS_ALIQ", munUf = "MUNICIPIO,UF,VLR_CONTABIL",
                  munUfCfop = "MUNICIPIO,UF,CFOP";
    struct Caso {
        const char* relatorio;
        ConstrutorLF construtor;
        QStringList consultas;  // the first three columns of each query the builder gets, "-" for none
    };
    // The position in the list matters as well as the content, since a builder reads its queries
    // by place. The state and municipality reports get six places of which the first two are
    // empty, shown as dashes.
    const Caso casos[] = {
        {"Livros > Entrada > ICMS/IPI", ConstrutorLF::MontarRelLivroEntrada, {detalhe, natureza, uf, ufCfop}},
        {"Livros > Saída > ICMS/IPI", ConstrutorLF::MontarRelLivroSaida, {detalhe, natureza, uf, ufCfop}},
        {"Apuração > ICMS", ConstrutorLF::MontarRelApuracaoICMS, {cfop, cfop}},
        {"Apuração > IPI", ConstrutorLF::MontarRelApuracaoIPI, {cfop, cfop}},
        {"Apuração > GIA", ConstrutorLF::MontarRelApuracaoICMSGIA, {cfop, cfop}},
        {"Apuração > PIS/COFINS", ConstrutorLF::MontarRelApuracaoPISCOFINS, {aliquota, aliquota}},
        {"Apuração > Apuração por Estado", ConstrutorLF::MontarRelApuracaoPorEstado, {"-", "-", uf, ufCfop, uf, ufCfop}},
        {"Apuração > Apuração por Município", ConstrutorLF::MontarRelApuracaoPorMunicipio,
         {"-", "-", munUf, munUfCfop, munUf, munUfCfop}},
    };
    QStringList recebidas;
    // Filled by the builder during the click and read after it. It is cleared on each turn, so a
    // report that fills nothing cannot be judged by the CFOPs of the one before.
    QStringList cfopsSaida;
    for (const Caso& c : casos) {
        RegistrarConstrutorLF(c.construtor, [&](TfmLFRelatorios64&, const ArgumentosLF& a) {
            for (db::Query* q : a.consultas) {
                // An unused place arrives as a null pointer and has to be noted before anything is
                // asked of the query.
                if (!q) {
                    recebidas << "-";
                    continue;
                }
                EXPECT_TRUE(q->isActive());
                recebidas << campos(*q).mid(0, 3).join(u',');
            }
            // In a report with two queries the second is taken as the exits. The size is tested
            // first, so place 1 exists when it is read, and the name of the first field limits
            // this to summaries that begin with the CFOP.
            if (a.consultas.size() == 2 && a.consultas[1]->fields().first()->fieldName() == "CFOP")
                cfopsSaida = chaves(*a.consultas[1], "CFOP");
        });
        recebidas.clear();
        cfopsSaida.clear();
        selecionar(QString::fromUtf8(c.relatorio));
        fm().deDataDe->setDate(QDate(2024, 3, 1));
        fm().deDataAte->setDate(QDate(2024, 3, 31));
        fm().btPesquisar->click();
        // The builder refers to local variables of this test, so it must not stay registered once
        // the click is done.
        RegistrarConstrutorLF(c.construtor, nullptr);
        EXPECT_EQ(recebidas, c.consultas) << c.relatorio;
        // The window's key reaches the loader: services out of the ICMS assessment and the GIA.
        if (c.construtor == ConstrutorLF::MontarRelApuracaoICMS || c.construtor == ConstrutorLF::MontarRelApuracaoICMSGIA)
            EXPECT_FALSE(cfopsSaida.contains("05933")) << c.relatorio;
    }
}

TEST_F(LFCarregaMvtoFiscalTest, TheCouponSeriesNotChosenIsLeftOut)
{
    // Each row names the series chosen, the one expected to stay and the one expected to go, so
    // both choices are tried in both directions.
    for (const auto& [escolhida, fica, sai] : {std::tuple{"RZ", "RZ", "03"}, std::tuple{"03", "03", "RZ"}}) {
        ContextoRelatorio c = contexto();
        c.serieCupom = QString::fromLatin1(escolhida);
        for (const FlagsLF& flags : {Sai, FlagsLF{.bSaida = true, .bAgruparCFOPItem = true}}) {
            std::unique_ptr<db::Query> q = carregar(flags, c, filtro());
            // The nature summary has no series column, so the list is left empty for it and the
            // amount of operation 501 is checked instead.
            const QStringList series = flags.bAgruparCFOPItem ? QStringList() : chaves(*q, "SERIE");
            if (flags.bAgruparCFOPItem) {
                // Items (and the line without a document): the coupon's 10 or 20 in operation 501's total.
                const Currency esperado = Currency(100 + 5 + 30) + (QString(fica) == "RZ" ? Currency(10) : Currency(20));
                // The fixed part is 135: the 100.005 cut to 100, the 5 of the last day and the 30
                // of the line without a document. With RZ chosen the total is 145, with 03 it is
                // 155; both series together would give 165.
                EXPECT_EQ(somas(*q, "OPERACAO", "VLR_CONTABIL")["501"], esperado) << escolhida;
            } else {
                EXPECT_TRUE(series.contains(fica)) << escolhida;
                EXPECT_FALSE(series.contains(sai)) << escolhida;
            }
        }
    }
}

TEST_F(LFCarregaMvtoFiscalTest, ServicesAreLeftOutOfTheICMSAndIPIReportsOnly)
{
    // A service taken, as the ISSQN window keeps it: no document, kind "ISS", the
    // window's operation "01" (no registered one) and CFOP 05101, its withheld tax
    // where a goods line keeps its IPI.
    fx->linhaLivro({.cfop = "05101", .movimento = "E", .valor = Currency(80), .tipo = QString("ISS"),
                    .data = QDate(2024, 3, 10), .numero = "000180",
                    .emitente = "00001", .operacao = "01", .dataMovimento = QDate(2024, 3, 10), .filial = "01",
                    .ipi = Currency(4)});
    // The service above is an entry by movement but has a CFOP of group 5, and the summary for
    // exits goes by the group. It is therefore looked for with the exits switch.
    const FlagsLF porCFOP = FlagsLF{.bSaida = true, .bAgruparCFOP = true};
    for (const auto& [relatorio, excluidos] : {std::pair{"Apuração > ICMS", true}, {"Apuração > IPI", true},
                                               {"Livros > Saída > ICMS/IPI", true}, {"Apuração > GIA", true},
                                               {"Apuração > Apuração por Estado", false}}) {
        // Same switches, same month and same period on each turn: the report's name is the one
        // thing that changes, and it alone decides whether the services are left out.
        std::unique_ptr<db::Query> q = carregar(porCFOP, contexto(QString::fromUtf8(relatorio)), filtro());
        const QStringList cfops = chaves(*q, "CFOP");
        EXPECT_EQ(cfops.contains("05933"), !excluidos) << relatorio;  // a service
        EXPECT_EQ(cfops.contains("05949"), !excluidos) << relatorio;  // neither ICMS nor IPI
        // A service taken in the ISSQN window (marked: its value is more than its parts).
        EXPECT_EQ(cfops.contains("*05101"), !excluidos) << relatorio;
        // Guards against the opposite error, an exclusion that also takes ordinary goods.
        EXPECT_TRUE(cfops.contains("05102")) << relatorio;
        // By nature, the registers' summary over the items and the lines without one.
        std::unique_ptr<db::Query> n = carregar(FlagsLF{.bSaida = true, .bAgruparCFOPItem = true},
                                                contexto(QString::fromUtf8(relatorio)), filtro());
        // The service has no document, so its own line stands in for an item and brings its
        // operation code, 01, as the key. Counting the key, not reading an amount, tells a missing
        // group from one that adds up to zero.
        EXPECT_EQ(somas(*n, "OPERACAO", "VLR_CONTABIL").count("01"), !excluidos ? 1u : 0u) << relatorio;
    }
}

TEST_F(LFCarregaMvtoFiscalTest, EachDirectionReadsItsGroupsAndItsDate)
{
    // The lists are compared with the marks and in order. The asterisk sorts before the digits, so
    // *06102 leads wherever exits are read.
    struct Caso {
        const char* nome;
        FlagsLF flags;
        QStringList cfops;
    };
    // A direction means a set of CFOP groups: 1 to 3 for entries, 5 to 7 for exits. Asking for
    // both gives the two sets together, while asking for neither lifts the restriction, and that
    // is where 04102 appears.
    const Caso casos[] = {
        {"entries", FlagsLF{.bEntrada = true, .bAgruparCFOP = true}, {"01102", "02102", "03102"}},
        {"exits", FlagsLF{.bSaida = true, .bAgruparCFOP = true},
         {"*06102", "05102", "05933", "05949", "06101", "07102"}},
        {"both", FlagsLF{.bEntrada = true, .bSaida = true, .bAgruparCFOP = true},
         {"*06102", "01102", "02102", "03102", "05102", "05933", "05949", "06101", "07102"}},
        {"neither", FlagsLF{.bAgruparCFOP = true},
         {"*06102", "01102", "02102", "03102", "04102", "05102", "05933", "05949", "06101", "07102"}},
    };
    for (const Caso& c : casos) {
        std::unique_ptr<db::Query> q = carregar(c.flags);
        EXPECT_EQ(chaves(*q, "CFOP"), c.cfops) << c.nome;
    }
    // Entries by their movement date: February's document is in, April's entry out.
    std::unique_ptr<db::Query> e = carregar(FlagsLF{.bEntrada = true, .bAgruparCFOP = true});
    // February's document with a movement on 10 March counts 100. Had the line with the movement
    // in April been taken too, the figure would be 200.
    EXPECT_EQ(somas(*e, "CFOP", "VLR_CONTABIL")["01102"], Currency(100));
    // Exits by their document date: the line of the last day at 14:30 is in, April's out.
    std::unique_ptr<db::Query> s = carregar(Sai);
    QStringList datas;
    for (s->first(); !s->eof(); s->next())
        datas << s->fieldByName("DATA_DOC_FIS").asDateTime().toString("dd/MM hh:mm");
    // The period is given as dates without a time, so a limit of 31 March at midnight would drop
    // the line of 14:30. The next check holds the other side: midnight of 1 April is already
    // outside.
    EXPECT_TRUE(datas.contains("31/03 14:30"));
    EXPECT_FALSE(datas.contains("01/04 00:00"));
    // The same at item level, through the documents' dates (the line without one by its own).
    std::unique_ptr<db::Query> i = carregar(FlagsLF{.bSaida = true, .bAgruparCFOPItem = true});
    // At item level the date comes from the document. The sum is again 145, so the 9 of the April
    // document is out here too, although its movement is in March.
    EXPECT_EQ(somas(*i, "OPERACAO", "VLR_CONTABIL")["501"], Currency(100 + 10 + 5 + 30));
}

TEST_F(LFCarregaMvtoFiscalTest, AGroupIsMarkedOnlyWhenItsValueExceedsItsParts)
{
    // 0.005 over its parts in 05102, 0.006 in 06102, 10 under in 06101.
    std::unique_ptr<db::Query> cfop = carregar(FlagsLF{.bSaida = true, .bAgruparCFOP = true});
    // A mark stands for a difference that is still visible after cutting to the cent. 100 against
    // 99.994 prints as 100.00 and 99.99 and is marked, 100.005 against 100 prints as 100.00 twice
    // and is not, and a value below its parts is not either.
    const QStringList cfops = chaves(*cfop, "CFOP");
    EXPECT_TRUE(cfops.contains("*06102"));
    EXPECT_TRUE(cfops.contains("05102"));
    EXPECT_TRUE(cfops.contains("06101"));

    std::unique_ptr<db::Query> uf = carregar(FlagsLF{.bSaida = true, .bAgruparUF = true});
    // The mark belongs to the group, and the states repeat what their CFOPs show: PR holds the
    // line with the difference. *PR coming first means the rows are in the order of the marked
    // text.
    EXPECT_EQ(chaves(*uf, "UF"), (QStringList{"*PR", "EX", "RS", "SC"}));
    std::unique_ptr<db::Query> ufCfop = carregar(FlagsLF{.bSaida = true, .bAgruparUFCFOP = true});
    QStringList pares;
    for (ufCfop->first(); !ufCfop->eof(); ufCfop->next())
        pares << ufCfop->fieldByName("UF").asString() + u'/' + ufCfop->fieldByName("CFOP").asString();
    // Both key columns carry the mark. The order differs from the summary by state: here *PR
    // stands between EX and RS, where the bare code belongs, and not at the top.
    EXPECT_EQ(pares, (QStringList{"EX/07102", "*PR/*06102", "RS/06101", "SC/05102", "SC/05933", "SC/05949"}));
    // Items: the operation's nature marked from the items' own difference.
    std::unique_ptr<db::Query> nat = carregar(FlagsLF{.bSaida = true, .bAgruparCFOPItem = true});
    EXPECT_TRUE(chaves(*nat, "CFOP").contains("*06102"));
    // The municipality by direction: the customer's for exits, the supplier's for entries.
    std::unique_ptr<db::Query> mun = carregar(FlagsLF{.bSaida = true, .bAgruparMunicipioUF = true});
    EXPECT_EQ(chaves(*mun, "MUNICIPIO").first(), "Joinville");
    std::unique_ptr<db::Query> munE = carregar(FlagsLF{.bEntrada = true, .bAgruparMunicipioUF = true});
    // The entries share one supplier and one state, so the three of them collapse into a single
    // row.
    EXPECT_EQ(chaves(*munE, "MUNICIPIO"), (QStringList{"Blumenau"}));
}

TEST_F(LFCarregaMvtoFiscalTest, CancelledLinesOnlyInTheDetailDocumentlessOnesEverywhere)
{
    std::unique_ptr<db::Query> d = carregar(Sai);
    // Many lines of the month share the number 000100, so the map keeps the last one read for it.
    // The check is made on 000150, which belongs to the cancelled line alone.
    std::map<QString, QString> cancelado;
    QStringList numeros;
    for (d->first(); !d->eof(); d->next()) {
        numeros << d->fieldByName("NUMERO_DOCUMENTO").asString();
        cancelado[d->fieldByName("NUMERO_DOCUMENTO").asString()] = d->fieldByName("CANCELADO").asString();
    }
    EXPECT_EQ(cancelado["000150"], "S");
    EXPECT_TRUE(numeros.contains("000130"));     // no document
    EXPECT_TRUE(numeros.contains("000123456"));  // the electronic number in place of the line's
    // This line was written with the number 000101 and an electronic number. The detail shows one
    // in place of the other, never both.
    EXPECT_FALSE(numeros.contains("000101"));

    // Grouped: 05102 holds 100 + 10 (RZ) + 5 (the last day) + 30 (the line
    // without a document, as the detail counts it), not the cancelled 50.
    for (const FlagsLF& flags :
         {FlagsLF{.bSaida = true, .bAgruparCFOP = true}, FlagsLF{.bSaida = true, .bAgruparUFCFOP = true}}) {
        std::unique_ptr<db::Query> q = carregar(flags);
        // Both statements read book lines, and the figure has to be the 145 of the item-level
        // summary further down. With the cancelled line it would be 195.
        EXPECT_EQ(somas(*q, "CFOP", "VLR_CONTABIL")["05102"], Currency(145));
    }
    std::unique_ptr<db::Query> nat = carregar(FlagsLF{.bSaida = true, .bAgruparCFOPItem = true});
    EXPECT_EQ(somas(*nat, "OPERACAO", "VLR_CONTABIL")["501"], Currency(145));
}

TEST_F(LFCarregaMvtoFiscalTest, ListsAreMatchedAsDataAndTheImportSwitchKeepsOrDropsGroupThree)
{
    // A series whose code contains a quote, so that the way codes are quoted in a list can be
    // tried on a value that really occurs.
    lancar({.serie = "A'", .valor = Currency(7), .base = Currency(7), .numero = "000200"});
    // An empty numeros means that the case is judged by the series or CFOPs it lets through; the
    // branches in the loop decide which from the content of the lists.
    struct Caso {
        const char* nome;
        QString serie, cfop;
        QStringList numeros;
    };
    // The lists follow SQL quoting, where a doubled quote stands for one quote inside the code.
    // 'A''' thus names the series A', and the third case is one long code that no line has, so it
    // finds nothing. A list of blanks counts as no list.
    const Caso casos[] = {
        {"two series", "'01', '02'", "", {}},
        {"a quote inside a code", "'A'''", "", {"000200"}},
        {"a quote breaking out", "'01'' or ''1''=''1'", "", {}},
        {"CFOPs", "", "'06102', '06101'", {}},
        {"blank lists", "  ", " ", {}},
    };
    std::unique_ptr<db::Query> todos = carregar(Sai);
    // The number of rows without any list, used as the measure for the blank lists. It is taken
    // after the extra line was added, so both counts include it.
    const int semFiltro = int(chaves(*todos, "NUMERO_DOCUMENTO").size());
    for (const Caso& c : casos) {
        FiltroLF f = filtro();
        f.serie = c.serie;
        f.cfop = c.cfop;
        std::unique_ptr<db::Query> q = carregar(Sai, contexto(), f);
        QStringList series, cfops;
        for (q->first(); !q->eof(); q->next()) {
            series << q->fieldByName("SERIE").asString();
            cfops << q->fieldByName("CODIGO_FISCAL").asString();
        }
        // The order of the branches matters: the last one expects an empty result and must be
        // reached only by the series text that matches nothing. For the two-series case the set is
        // just 01, because the month has no line of series 02.
        if (!c.numeros.isEmpty())
            EXPECT_EQ(chaves(*q, "NUMERO_DOCUMENTO"), c.numeros) << c.nome;
        else if (c.serie == "'01', '02'")
            EXPECT_EQ(QSet<QString>(series.begin(), series.end()), QSet<QString>{"01"}) << c.nome;
        else if (!c.cfop.trimmed().isEmpty())
            EXPECT_EQ(QSet<QString>(cfops.begin(), cfops.end()), (QSet<QString>{"06102", "06101"})) << c.nome;
        else if (c.serie.trimmed().isEmpty())
            EXPECT_EQ(series.size(), semFiltro) << c.nome;
        else
            EXPECT_TRUE(series.isEmpty()) << c.nome;
    }
    // Not a list at all: refused before the database.
    FiltroLF ruim = filtro();
    // The codes are not quoted, so the text as a whole is no list. It is rejected with UsageError
    // and not treated as a code without matches.
    ruim.cfop = "05102) or (1=1";
    EXPECT_THROW(carregar(Sai, contexto(), ruim), db::UsageError);

    // Import switch at both levels: "S" keeps group 3 alone, "N" drops it.
    for (const FlagsLF& flags :
         {FlagsLF{.bEntrada = true, .bAgruparCFOP = true}, FlagsLF{.bEntrada = true, .bAgruparCFOPItem = true}}) {
        // The two statements name the key differently: the CFOP for the book lines, the operation
        // for the items. Import is the pair 03102 and 301.
        const QString chave = flags.bAgruparCFOP ? "CFOP" : "OPERACAO";
        std::unique_ptr<db::Query> s = carregar(flags, contexto(), filtro(), "S");
        EXPECT_EQ(chaves(*s, chave), (QStringList{flags.bAgruparCFOP ? "03102" : "301"}));
        std::unique_ptr<db::Query> n = carregar(flags, contexto(), filtro(), "N");
        // Two groups remain, 01102 and 02102 or their operations. Checking the number as well
        // shows that dropping group 3 takes nothing else along.
        EXPECT_EQ(chaves(*n, chave).size(), 2);
        EXPECT_FALSE(chaves(*n, chave).contains(flags.bAgruparCFOP ? "03102" : "301"));
    }
}

// The typed ranges and the branch, on the book lines and on the documents alike;
// a value longer than its column compares as text and fails nothing.
TEST_F(LFCarregaMvtoFiscalTest, TheRangesAndTheBranchFilterLinesAndDocuments)
{
    // The one line with partner 00002 and branch 02, so a range or branch that selects it alone
    // gives exactly 7 at item level.
    lancar({.emitente = "00002", .valor = Currency(7), .base = Currency(7), .numero = "000200", .filial = "02"});
    struct Caso {
        const char* nome;
        FiltroLF filtro;
        QStringList numeros;  // the detail's exits
        Currency itens;       // the exits' items by nature, all operations: 1,182 in all
    };
    // campo is a pointer to a member of FiltroLF, so one helper sets whichever field the case is
    // about and leaves the rest of the March filter as it is.
    const auto com = [this](auto campo, const QString& valor) {
        FiltroLF f = filtro();
        f.*campo = valor;
        return f;
    };
    using F = FiltroLF;
    // Comparison is by text. Up to 0001000, the number 000100 still fits because it is the
    // beginning of the limit, but 000101 does not, as its last 1 is above the 0 in the same place;
    // its 100 is missing, 1145 becoming 1045. A branch 2 does not match 02 either, while a
    // trailing blank after a partner code changes nothing.
    const Caso casos[] = {
        {"from a number", com(&F::nroDctoDe, "000150"), {"000150", "000200"}, Currency(7)},
        {"up to a number", com(&F::nroDctoAte, "000101"), {"000100", "000123456"}, Currency(1145)},
        {"a number longer than the column", com(&F::nroDctoAte, "0001000"), {"000100"}, Currency(1045)},
        {"from a partner", com(&F::cliForDe, "00002"), {"000200"}, Currency(7)},
        {"up to a partner", com(&F::cliForAte, "00001 "), {"000100", "000123456", "000130", "000150"},
         Currency(1175)},
        {"a branch", com(&F::filial, "02"), {"000200"}, Currency(7)},
        {"a branch no line has", com(&F::filial, "2"), {}, Currency(0)},
        {"a branch longer than the column", com(&F::filial, "020"), {}, Currency(0)},
        {"blank values", com(&F::nroDctoDe, "   "), {"000100", "000123456", "000130", "000150", "000200"},
         Currency(1182)},
    };
    for (const Caso& c : casos) {
        std::unique_ptr<db::Query> d = carregar(Sai, contexto(), c.filtro);
        // The detail shows the electronic number, yet the range goes by the line's own: up to
        // 000101 brings the row shown as 000123456.
        QStringList numeros = chaves(*d, "NUMERO_DOCUMENTO");
        // Many lines share 000100, so the repeated numbers are dropped and the rest sorted before
        // the comparison; how many lines there are is covered by the item total.
        numeros.removeDuplicates();
        numeros.sort();
        EXPECT_EQ(numeros, c.numeros) << c.nome;
        std::unique_ptr<db::Query> i =
            carregar(FlagsLF{.bSaida = true, .bAgruparCFOPItem = true}, contexto(), c.filtro);
        // Starts at zero and stays there when the filter leaves nothing, which is what the two
        // branch cases without matches expect. The cancelled 50 is never in it, so from 000150 on
        // only the 7 is left.
        Currency total;
        for (const auto& [operacao, valor] : somas(*i, "OPERACAO", "VLR_CONTABIL"))
            total += valor;
        EXPECT_EQ(total, c.itens) << c.nome;
    }
}

TEST_F(LFCarregaMvtoFiscalTest, TheDifferenceFilterTakesOptionOneOfTheTwoBooksOnly)
{
    // A line far past what a nine-digit numeric holds, with its parts, and an ICMS
    // ST past what an INTEGER of cents holds.
    lancar({.cfop = "07102", .operacao = "701", .uf = "EX", .valor = dinheiro("30000000.00"),
            .base = dinheiro("30000000.00"), .numero = "000300", .st = dinheiro("25000000.0049")});
    // opcoes is the list of ticks by position. The filter belongs to position 1, and the case with
    // positions 0 and 2 ticked shows that neither of those triggers it.
    struct Caso {
        const char* nome;
        QString relatorio;
        QList<bool> opcoes;
        bool filtra;
    };
    const Caso casos[] = {
        {"exit book, option 1", "Livros > Saída > ICMS/IPI", {false, true, false}, true},
        {"entry book, option 1", "Livros > Entrada > ICMS/IPI", {false, true, false}, true},
        {"option 1 not ticked", "Livros > Saída > ICMS/IPI", {true, false, true}, false},
        {"no options", "Livros > Saída > ICMS/IPI", {}, false},
        {"another report", "Apuração > GIA", {false, true, false}, false},
    };
    for (const Caso& c : casos) {
        ContextoRelatorio ctx = contexto(c.relatorio);
        ctx.opcoes = c.opcoes;
        // The exits switch is used in every case, also under the entry book's name: what is tried
        // is whether the report name and the option turn the filter on.
        std::unique_ptr<db::Query> q = carregar(Sai, ctx, filtro());
        const QStringList numeros = chaves(*q, "NUMERO_DOCUMENTO");
        // Only the line 0.006 over its parts shows a difference in its cents.
        if (c.filtra)
            EXPECT_EQ(numeros, (QStringList{"000100"})) << c.nome;
        else
            EXPECT_TRUE(numeros.contains("000300")) << c.nome;
    }
    // The large line loads in every book-line statement and sums to the cent.
    std::unique_ptr<db::Query> uf = carregar(FlagsLF{.bSaida = true, .bAgruparUF = true});
    // The large line and the 700 of SetUp are both in state EX, and the sum has to keep every
    // digit of the two.
    EXPECT_EQ(somas(*uf, "UF", "ICMS_BC")["EX"], dinheiro("30000700.00"));
    std::unique_ptr<db::Query> cfop = carregar(FlagsLF{.bSaida = true, .bAgruparCFOP = true});
    EXPECT_EQ(somas(*cfop, "CFOP", "VLR_CONTABIL")["07102"], dinheiro("30000700.00"));
    // The ST in whole cents, line by line.
    EXPECT_EQ(somas(*uf, "UF", "ICMS_ST")["EX"], dinheiro("25000000.00"));
    // 25000000.0049 is cut to 25000000.00. The same figure is expected by state, by CFOP and in
    // the detail, so the three cut it the same way.
    EXPECT_EQ(somas(*cfop, "CFOP", "ICMS_ST")["07102"], dinheiro("25000000.00"));
    std::unique_ptr<db::Query> detalhe = carregar(Sai);
    EXPECT_EQ(somas(*detalhe, "NUMERO_DOCUMENTO", "VL_ICMSST")["000300"], dinheiro("25000000.00"));
}

// Another company's book in the same month, under the same codes, CFOPs, states
// and series: no statement counts it. Each statement's figures are those an
// accountant sums by hand over the active company's book lines, or, at item
// level, over the items of its documents.
TEST_F(LFCarregaMvtoFiscalTest, TheFiguresAreTheActiveCompanysOwn)
{
    // lancar() writes its lines for company 1 by default, and the queries by hand below name that
    // company as well. With another one active the comparison would say nothing.
    ASSERT_EQ(dm->iEmpresaAtiva, 1);
    // The amounts of the other company are large and round, so a single one slipping into a total
    // is recognised by its size.
    lancar({.valor = Currency(1000), .base = Currency(1000), .numero = "000900", .empresa = 2});
    lancar({.cfop = "06102", .operacao = "601", .uf = "PR", .valor = Currency(2000), .base = Currency(2000),
            .numero = "000901", .empresa = 2});
    lancar({.mov = "E", .cfop = "01102", .operacao = "101", .valor = Currency(3000), .base = Currency(3000),
            .numero = "000902", .empresa = 2});
    // A denied exit and a denied entry of company 1: counted in no grouped statement.
    for (const int linha :
         {lancar({.valor = Currency(4000), .base = Currency(4000), .numero = "000903"}),
          lancar({.mov = "E", .cfop = "01102", .operacao = "101", .valor = Currency(5000), .base = Currency(5000),
                  .numero = "000904"})})
        dm->Database1.execute("update ALFM20NF set FMNFCODSITUACAO = '04' where FMNFCODIGO = "
                              "(select FMNFCODIGO from ALFM2001 where CODIGO = :l)",
                              {{"l", linha}});

    // The month's lines of company 1 by direction and their documents, the coupon
    // series "03" left out (the window has "RZ" chosen), the direction's CFOPs.
    const QString linhas =
        "from ALFM2001 l left join ALFM20NF d on d.FMNFCODIGO = l.FMNFCODIGO "
        "where l.IAUX2 = 1 and coalesce(l.SERIE, '') <> '03' and l.TIPO_MOVIMENTO_ESC = '%1' "
        "and substring(l.CODIGO_FISCAL from 2 for 1) in (%2) "
        "and ((l.TIPO_MOVIMENTO_ESC = 'S' and l.DATA_DOC_FIS >= '2024-03-01' and l.DATA_DOC_FIS < '2024-04-01') "
        "or (l.TIPO_MOVIMENTO_ESC = 'E' and l.DATA_MOV_ENT >= '2024-03-01' and l.DATA_MOV_ENT < '2024-04-01')) ";
    // A line counts by its document's marks, one without a document by its own.
    const QString emDocumentoValido = "and l.FMCANCELADO = 'N' and coalesce(d.FMNFCANCELADO, 'N') = 'N' "
                                      "and coalesce(d.FMNFCODSITUACAO, l.FMCODSITUACAO, '') <> '04' ";
    // The items of the documents that count, and each line without a document as its own item.
    const QString itens =
        "from (select i.MEITCFOP, i.FMITCFOP, i.FMITVALORCONTABIL, d.MESERIE, d.FMNFINDOPERACAO, "
        "d.FMNFDATADOCUMENTO, d.FMNFDATAMOVIMENTO from ALFM20IT i join ALFM20NF d on d.FMNFCODIGO = i.FMNFCODIGO "
        "where d.FMNFCODIGO in (select l.FMNFCODIGO from ALFM2001 l where l.IAUX2 = 1) "
        "and d.FMNFCANCELADO = 'N' and coalesce(d.FMNFCODSITUACAO, '') <> '04' "
        "union all select l.OPERACAO, l.CODIGO_FISCAL, l.VALOR_CONTABIL, l.SERIE, l.TIPO_MOVIMENTO_ESC, l.DATA_DOC_FIS, "
        "l.DATA_MOV_ENT from ALFM2001 l where l.IAUX2 = 1 and l.FMCANCELADO = 'N' "
        "and not exists (select 1 from ALFM20NF d where d.FMNFCODIGO = l.FMNFCODIGO)) i "
        "where coalesce(i.MESERIE, '') <> '03' and i.FMNFINDOPERACAO = '%1' "
        "and substring(i.FMITCFOP from 2 for 1) in (%2) "
        "and ((i.FMNFINDOPERACAO = 'S' and i.FMNFDATADOCUMENTO >= '2024-03-01' "
        "and i.FMNFDATADOCUMENTO < '2024-04-01') "
        "or (i.FMNFINDOPERACAO = 'E' and i.FMNFDATAMOVIMENTO >= '2024-03-01' "
        "and i.FMNFDATAMOVIMENTO < '2024-04-01')) ";
    // The same groups that the switches stand for, written as the contents of an SQL list and put
    // into the texts above together with the movement letter.
    const QString grupoS = "'5', '6', '7'", grupoE = "'1', '2', '3'";
    const QString saidas = linhas.arg("S", grupoS), entradas = linhas.arg("E", grupoE);
    const QString itensSaida = itens.arg("S", grupoS), itensEntrada = itens.arg("E", grupoE);
    // chave may name two columns. Their values are joined with a slash, which is how the query by
    // hand builds its own key.
    struct Caso {
        const char* nome;
        FlagsLF flags;
        QStringList chave;  // the statement's key columns, read without the mark
        QString coluna;
        QString sql;  // key and amount by hand, each row to the cent
    };
    // Rows are cut to the cent before they are added, as the loader does, so 100.005 counts as
    // 100.00. The detail is the one case without the condition on cancelled and denied documents,
    // because it lists them. For the municipality the supplier join is put in front of the where,
    // which occurs once in that text.
    const Caso casos[] = {
        {"exits by CFOP", FlagsLF{.bSaida = true, .bAgruparCFOP = true}, {"CFOP"}, "VLR_CONTABIL",
         "select l.CODIGO_FISCAL, sum(trunc(l.VALOR_CONTABIL, 2)) " + saidas + emDocumentoValido + "group by 1"},
        {"entries by CFOP", FlagsLF{.bEntrada = true, .bAgruparCFOP = true}, {"CFOP"}, "VLR_CONTABIL",
         "select l.CODIGO_FISCAL, sum(trunc(l.VALOR_CONTABIL, 2)) " + entradas + emDocumentoValido + "group by 1"},
        {"exits by state", FlagsLF{.bSaida = true, .bAgruparUF = true}, {"UF"}, "ICMS_BC",
         "select l.ESTADO, sum(trunc(l.BASE_CALCULO, 2)) " + saidas + emDocumentoValido + "group by 1"},
        {"exits by state and CFOP", FlagsLF{.bSaida = true, .bAgruparUFCFOP = true}, {"UF", "CFOP"}, "VLR_CONTABIL",
         "select l.ESTADO || '/' || l.CODIGO_FISCAL, sum(trunc(l.VALOR_CONTABIL, 2)) " + saidas + emDocumentoValido
             + "group by 1"},
        {"entries by municipality", FlagsLF{.bEntrada = true, .bAgruparMunicipioUF = true}, {"MUNICIPIO", "UF"},
         "VLR_CONTABIL",
         "select f.FCIDADE || '/' || l.ESTADO, sum(trunc(l.VALOR_CONTABIL, 2)) "
             + QString(entradas).replace("where", "left join AUGC0501 f on f.FCOD = l.EMITENTE where")
             + emDocumentoValido + "group by 1"},
        {"exits in detail", Sai, {"NUMERO_DOCUMENTO"}, "VLR_CONTABIL",
         "select coalesce(nullif(d.MENFEDOCUMENTO, ''), l.NUMERO_DOCUMENTO), sum(trunc(l.VALOR_CONTABIL, 2)) "
             + saidas + "group by 1"},
        {"exits by nature", FlagsLF{.bSaida = true, .bAgruparCFOPItem = true}, {"OPERACAO"}, "VLR_CONTABIL",
         "select i.MEITCFOP, sum(trunc(i.FMITVALORCONTABIL, 2)) " + itensSaida + "group by 1"},
        {"entries by CFOP and rates",
         FlagsLF{.bEntrada = true, .bAgruparCFOPItem = true, .bAgruparItemAliquota = true}, {"CFOP"},
         "VLR_CONTABIL", "select i.FMITCFOP, sum(trunc(i.FMITVALORCONTABIL, 2)) " + itensEntrada + "group by 1"},
    };
    for (const Caso& c : casos) {
        // Both sides end up as a map from key to amount. The order of the rows and the number of
        // rows per key do not matter, but a key present on one side only makes them differ.
        std::map<QString, Currency> carregado, aMao;
        std::unique_ptr<db::Query> q = carregar(c.flags);
        for (q->first(); !q->eof(); q->next()) {
            QStringList partes;
            for (const QString& k : c.chave)
                partes << q->fieldByName(k).asString().remove(u'*');
            carregado[partes.join(u'/')] += q->fieldByName(c.coluna).asCurrency();
        }
        // A separate query that shares nothing with the loader but the database, so a mistake in
        // the loader's text cannot repeat itself in the reference.
        std::unique_ptr<db::Query> s = ug::CriarIbQuery();
        s->setSql(c.sql);
        s->open();
        for (s->first(); !s->eof(); s->next())
            aMao[s->fields().at(0)->asString()] += s->fields().at(1)->asCurrency();
        // Two empty maps would be equal, so the reference has to contain something for the
        // comparison to count.
        EXPECT_FALSE(aMao.empty()) << c.nome;
        EXPECT_EQ(carregado, aMao) << c.nome;
    }
    // Two figures by hand: company 2's 1,000 and 3,000 are in neither, nor the denied 4,000 and 5,000.
    std::unique_ptr<db::Query> s = carregar(FlagsLF{.bSaida = true, .bAgruparCFOP = true});
    // A check that does not lean on the SQL above: 100 + 10 + 5 + 30, as in the other tests over
    // the same month.
    EXPECT_EQ(somas(*s, "CFOP", "VLR_CONTABIL")["05102"], Currency(145));
    std::unique_ptr<db::Query> e = carregar(FlagsLF{.bEntrada = true, .bAgruparCFOPItem = true});
    EXPECT_EQ(somas(*e, "OPERACAO", "VLR_CONTABIL")["101"], Currency(100));
}

TEST_F(LFCarregaMvtoFiscalTest, TheDetailOrdersEntriesByEntryDateWithOptionTwo)
{
    // The name is the entry book's, as the option on the order belongs to that report. Without it
    // the first row is the entry with the oldest document, of 28 February.
    ContextoRelatorio ctx = contexto("Livros > Entrada > ICMS/IPI");
    std::unique_ptr<db::Query> porDocumento = carregar(Ent, ctx, filtro());
    porDocumento->first();
    EXPECT_EQ(porDocumento->fieldByName("DATA_MOV_ENT").asDateTime(), dia(10));  // its document is of February
    // In this book the order is at position 2 of the options, while the PIS/COFINS loader has it
    // at position 0. Position 1 stays off, since it would keep only lines with a difference and
    // the entries have none.
    ctx.opcoes = {false, false, true};
    std::unique_ptr<db::Query> porEntrada = carregar(Ent, ctx, filtro());
    porEntrada->first();
    EXPECT_EQ(porEntrada->fieldByName("DATA_MOV_ENT").asDateTime(), dia(5));
}

TEST_F(LFCarregaMvtoFiscalTest, TheTextsCarryTheMarkersTheTemplatesRewrite)
{
    struct Caso {
        FlagsLF flags;
        QStringList marcas;
    };
    // The field marker comes in two forms, with dashes and with slashes, and a template has to
    // replace exactly the one its statement has. The table aliases are listed too, because the
    // inserted text refers to alf, op, forn or cli and fails if one is renamed.
    const Caso casos[] = {
        {FlagsLF{.bSaida = true, .bAgruparCFOPItem = true, .bAgruparItemAliquota = true},
         {"--***CAMPOS_FAST***", "it.fmitcfop as CFOP,"}},
        {FlagsLF{.bSaida = true, .bAgruparUF = true}, {"/***CAMPOS_FAST***/"}},
        {FlagsLF{.bSaida = true, .bAgruparUFCFOP = true}, {"/***CAMPOS_FAST***/"}},
        {FlagsLF{.bSaida = true, .bAgruparMunicipioUF = true}, {"--***CAMPOS_FAST***", "forn.", "cli."}},
        {FlagsLF{.bSaida = true, .bAgruparMunicipioUFCFOP = true}, {"/***CAMPOS_FAST***/"}},
        {FlagsLF{.bSaida = true, .bAgruparCFOPItem = true}, {"--***CAMPOS_FAST***", "/***CampoGroup***/", "op."}},
        {FlagsLF{.bSaida = true, .bAgruparCFOP = true}, {"--***CAMPOS_FAST***", "/***CampoGroup***/", "alf.", "op."}},
        {Sai, {"--***CAMPOS_FAST***", "/***JOIN_FAST***/", "/***CampoGroup***/", "alf.", "nf."}},
    };
    for (const Caso& c : casos) {
        std::unique_ptr<db::Query> q = carregar(c.flags);
        for (const QString& m : c.marcas)
            EXPECT_TRUE(q->sql().contains(m)) << m.toStdString() << "\n" << q->sql().toStdString();
    }
    // The rewrites run: the entry book's supplier, the assessment's nature text, the
    // PIS/COFINS CFOP with its nature.
    std::unique_ptr<db::Query> d = carregar(Ent);
    // Does what a template does: takes the text the loader ran, replaces the markers and opens the
    // result. Since the dashes turn the rest of their line into a comment, the whole marker has to
    // go for the inserted column to take effect.
    QString sql = d->sql();
    sql.replace("--***CAMPOS_FAST***", ", forn.fnome as EMITNOME");
    sql.replace("/***JOIN_FAST***/", " left join augc0501 forn on (forn.fcod = alf.emitente) ");
    // A column added to the select list of a grouped statement must also be added to its grouping,
    // or the database refuses the text. Field and group markers are therefore rewritten together.
    sql.replace("/***CampoGroup***/", ", forn.fnome ");
    std::unique_ptr<db::Query> q = ug::CriarIbQuery();
    // The new query first takes over the loader's and then receives the changed text, so the text
    // has to be set after the copy and before opening.
    q->copyFrom(*d);
    q->setSql(sql);
    q->open();
    EXPECT_EQ(q->fieldByName("EMITNOME").asString(), "Fornecedor 00001");

    std::unique_ptr<db::Query> icms = carregar(FlagsLF{.bSaida = true, .bAgruparCFOP = true});
    sql = icms->sql();
    sql.replace("--***CAMPOS_FAST***", ", op.desc_natureza as CFOPDESC");
    sql.replace("/***CampoGroup***/", ", op.desc_natureza ");
    q->copyFrom(*icms);
    q->setSql(sql);
    q->open();
    EXPECT_FALSE(q->fieldByName("CFOPDESC").asString().isEmpty());

    std::unique_ptr<db::Query> pis =
        carregar(FlagsLF{.bSaida = true, .bAgruparCFOPItem = true, .bAgruparItemAliquota = true});
    sql = pis->sql();
    // Here it is no marker but a piece of the select list that is replaced, comma included. A
    // change in its spelling or spacing in the loader would leave the text as it was, and the CFOP
    // would come out without its description.
    sql.replace("it.fmitcfop as CFOP,", "it.fmitcfop||' - '||op.desc_natureza as CFOP,");
    q->copyFrom(*pis);
    q->setSql(sql);
    q->open();
    EXPECT_TRUE(chaves(*q, "CFOP").contains("05102 - Operação 501"));
}

TEST_F(LFCarregaMvtoFiscalTest, ADatabaseErrorReachesTheCallerWithoutTheEndTrace)
{
    // A column the statements read is gone.
    {
        // The change of the table is committed in its own transaction, and the block ends that
        // transaction before the loader runs, so the load meets the table as changed.
        auto tx = dm->Database1.beginTransaction();
        dm->Database1.execute("alter table ALFM2001 alter column FMVALORFCPICMS to FMVALORFCP", {}, tx.get());
        tx->commit();
    }
    trace.clear();
    EXPECT_THROW(carregar(FlagsLF{.bSaida = true, .bAgruparCFOP = true}), db::DbError);
    // The error passes through the loader before it reaches its closing trace line. A start
    // without an end is thus the sign of a failed load, and the caller receives the database error
    // itself.
    EXPECT_EQ(traceOf(Marca), (QStringList{"***INICIO"}));
}

TEST_F(LFCarregaMvtoFiscalTest, TheTraceAndTheStatementShown)
{
    trace.clear();
    std::unique_ptr<db::Query> q = carregar(FlagsLF{.bSaida = true, .bAgruparCFOP = true});
    // A load that succeeds writes exactly two lines, start and end. The trace is cleared before
    // each load so that only its own lines are compared.
    EXPECT_EQ(traceOf(Marca), (QStringList{"***INICIO", "***FIM"}));

    trace.clear();
    dm->bDetectarErroSQL = true;
    // The dialog opens in the middle of the load, so the driver has to be told about it
    // beforehand; the text given is a part of the statement that the chosen summary contains.
    driver.expectLongText("group by alf.CODIGO_FISCAL");
    q = carregar(FlagsLF{.bSaida = true, .bAgruparCFOP = true});
    ASSERT_FALSE(driver.seen().empty());
    EXPECT_EQ(driver.seen().back().shown.title, "CarregaMvtoFiscal");
    EXPECT_TRUE(driver.seen().back().buttons.contains("Confirmação"));
    // The date of the filter can be read in the text shown, so the statement appears there with
    // its values.
    EXPECT_TRUE(driver.seen().back().shown.text.contains("2024-03-01"));
    // Showing the statement adds nothing to the trace and does not end the load early.
    EXPECT_EQ(traceOf(Marca), (QStringList{"***INICIO", "***FIM"}));
    // The switch lives in dm and not in the test, so it is put back for whatever loads next.
    dm->bDetectarErroSQL = false;
}
