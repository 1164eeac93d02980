// The search of the fiscal-book report window: the period and list checks, the
// dispatch of each key to its loaders, template copies and builder, the GIA
// month; the builders' running totals, the fiscal-value code and the dialog of
// other information. Loaders and builders are stand-ins registered here: a
// loader opens a one-row query naming its call, a builder records its
// arguments and appends a line.
#include "LFRelatoriosJanela.h"

#include "Controls.h"
#include "DbGrid.h"
#include "Query.h"
#include "TestDirs.h"
#include "UiDriver.h"
#include "Udatamod.h"
#include "uDados.h"
#include "uLFRelatorios64OutrasOpcoes.h"
#include "uLFRelatoriosFiltro.h"
#include "uLFRelatoriosRotinas.h"
#include "uRegistro.h"

#include <QDir>
#include <QRadioButton>
#include <QTest>

using namespace ctb;
using namespace ctb::fiscal_reports;

namespace {

// Tags of the two traced routines, handed to traceOf. The lists it gives back are compared without
// the tag, so the expectations hold just the text that follows it.
const QString MarcaMontar = QStringLiteral("[TfmLFRelatorios64.MontarDadosRelatorio]");
const QString MarcaTotalizar = QStringLiteral("[TfmLFRelatorios64.TotalizarRegistros]");

const char* const Carregadores[] = {
    "CarregaMvtoFiscal", "CarregaMvtoFiscalPIS_COFINS_porItem", "CarregaMvtoFiscalISSQN",
    "CarregaMvtoFiscalPartilhaICMS", "CarregaMvtoConsolidadoPisCofins", "CarregaAdjudicacaoCreditoICMS",
    "CarregaMvtoFiscalIR", "CarregaMvtoFiscalCSLL", "CarregaDIRF", "CarregaDIRFFAST", "CarregaDIRFFAST_TotEnt",
    "CarregaDIRFFAST_TotSai"};
// Same rule for ConstrutorLF: position gives the enum value, and the array's size drives both the
// registration in SetUp and the removal in TearDown. A new builder needs its name at the enum's
// place.
const char* const Construtores[] = {
    "MontarRelLivroEntrada", "MontarRelLivroSaida", "MontarRelLivroEntradaPIS_COFINS",
    "MontarRelLivroEntradaISSQN", "MontarRelLivroSaidaPIS_COFINS", "MontarRelLivroSaidaISSQN",
    "MontarRelApuracaoICMS", "MontarRelApuracaoICMScomPARTILHA", "MontarRelApuracaoIPI",
    "MontarRelApuracaoPISCOFINS", "MontarRelApuracaoICMSGIA", "MontarRelApuracaoPartilhaICMS",
    "MontarRelConsolidacaoPISCOFINSporCST", "MontarRelAdjudicacaoCreditoICMS", "MontarRelApuracaoPorEstado",
    "MontarRelApuracaoPorMunicipio", "MontarRelApuracaoIR", "MontarRelApuracaoCSLL", "MontarRelDIRF"};

// Joins the names of the flags that are set with a plus sign. bEntrada together with
// bAgruparCFOPItem gives "E+CFOPItem"; with no flag set the text is empty, which is why the DIRF
// loader is recorded as "CarregaDIRF(;A)".
QString flags(const FlagsLF& f)
{
    QStringList s;
    // The order of this table fixes the order inside the text, whatever order the window sets the
    // flags in: UF stands after CFOPItem, so the expectations have to say "S+CFOPItem+UF".
    const std::pair<bool FlagsLF::*, const char*> nomes[] = {
        {&FlagsLF::bEntrada, "E"},          {&FlagsLF::bSaida, "S"},
        {&FlagsLF::bAgruparCFOPItem, "CFOPItem"}, {&FlagsLF::bAgruparCFOP, "CFOP"},
        {&FlagsLF::bAgruparUF, "UF"},       {&FlagsLF::bAgruparItemAliquota, "ItemAliquota"},
        {&FlagsLF::bAgruparUFCFOP, "UFCFOP"}, {&FlagsLF::bAgruparMunicipioUFCFOP, "MunicipioUFCFOP"},
        {&FlagsLF::bAgruparMunicipioUF, "MunicipioUF"}};
    for (const auto& [campo, nome] : nomes)
        if (f.*campo)
            s << QString::fromLatin1(nome);
    return s.join(u'+');
}

// The call a stand-in query names: "CarregaMvtoFiscal(E+CFOP;A)".
QString nomeDe(const db::Query* q) { return q ? q->param(QStringLiteral("n")).asString() : QStringLiteral("none"); }

}  // namespace

// Replaces the loaders and builders with recording lambdas for the length of one test. The lambdas
// write into the fixture's own vectors, so what a click on the search button set off can be read
// back in call order.
class LFPesquisaTest : public LFRelatoriosJanelaTest {
protected:
    void SetUp() override
    {
        LFRelatoriosJanelaTest::SetUp();
        // A skip raised in the base SetUp returns from that function alone, so this override has
        // to stop by itself before it registers anything.
        if (IsSkipped())
            return;
        // The lambda takes i by value because the loop variable is gone by the time a search calls
        // it. It also holds this, which is why TearDown has to take the registration back.
        for (int i = 0; i < int(std::size(Carregadores)); ++i)
            RegistrarCarregadorLF(CarregadorLF(i), [this, i](const ContextoRelatorio& c, const FiltroLF& f,
                                                            const FlagsLF& fl) {
                const QString nome = QStringLiteral("%1(%2;%3)").arg(QString::fromLatin1(Carregadores[i]), flags(fl),
                                                                     f.movimento);
                cargas << nome;
                filtros.push_back(f);
                relatorios << c.relatorio;
                std::unique_ptr<db::Query> q = ug::CriarIbQuery();
                // The name travels as a parameter, so a copy that keeps the parameters can still
                // be told by nomeDe without being opened. RDB$DATABASE holds one row, and the cast
                // gives the bare parameter a type. The longest call expected here,
                // "CarregaMvtoFiscalPIS_COFINS_porItem(S+CFOPItem+UF;A)", has 52 characters and
                // fits the 80.
                q->setSql(QStringLiteral("select cast(:n as varchar(80)) as N from RDB$DATABASE"));
                q->setParam(QStringLiteral("n"), nome);
                q->open();
                return q;
            });
        for (int i = 0; i < int(std::size(Construtores)); ++i)
            RegistrarConstrutorLF(ConstrutorLF(i), [this, i](TfmLFRelatorios64& w, const ArgumentosLF& a) {
                QStringList args;
                for (const db::Query* q : a.consultas) {
                    // A null entry is a position the report leaves unused and is recorded as
                    // "none". Where there is a query, it must still be open when the builder gets
                    // it.
                    if (q) {
                        EXPECT_TRUE(q->isActive());
                    }
                    args << nomeDe(q);
                }
                // The test is on null and not on empty: a branch that was passed but is blank
                // would still show as "filial=", while a report that passes none adds nothing to
                // the list.
                if (!a.filial.isNull())
                    args << QStringLiteral("filial=") + a.filial;
                const QString linha = QString::fromLatin1(Construtores[i]) + u'(' + args.join(u',') + u')';
                construcoes << linha;
                relatorios << a.contexto.relatorio;
                // The table gets the same text that goes into construcoes, so a test can compare
                // the two and see that no line of an earlier search was left behind.
                ug::AdicionaRegistroClientDataSet(w.cdsVertical, linha, 0);
                if (falhar) {
                    // A second line goes in before the exception, so the failing case leaves a
                    // partly built report and a cursor that is no longer on the first line.
                    ug::AdicionaRegistroClientDataSet(w.cdsVertical, QStringLiteral("segunda"), 0);
                    throw db::DataSetError(QStringLiteral("Falha do registro."));
                }
            });
    }
    void TearDown() override
    {
        for (int i = 0; i < int(std::size(Carregadores)); ++i)
            RegistrarCarregadorLF(CarregadorLF(i), nullptr);
        for (int i = 0; i < int(std::size(Construtores)); ++i)
            RegistrarConstrutorLF(ConstrutorLF(i), nullptr);
        LFRelatoriosJanelaTest::TearDown();
    }

    // The report picked, a period set, the calls forgotten, and "&Pesquisar".
    void pesquisar(const QString& relatorio, QDate de = QDate(2024, 2, 1), QDate ate = QDate(2024, 2, 29))
    {
        // The report and the dates are set before the lists are cleared, so what they hold
        // afterwards comes from the click. relatorios is not cleared here; the test that compares
        // it empties it after each case.
        selecionar(relatorio);
        fm().deDataDe->setDate(de);
        fm().deDataAte->setDate(ate);
        cargas.clear();
        filtros.clear();
        construcoes.clear();
        fm().btPesquisar->click();
    }
    QStringList linhas()
    {
        QStringList out;
        db::ClientDataSet& v = fm().cdsVertical;
        // Walking the lines leaves the cursor at the end, so a test that checks recNo has to do it
        // before it calls this.
        for (v.first(); !v.eof(); v.next())
            out << v.fieldByName(QStringLiteral("DESCRICAO")).asString();
        return out;
    }
    static QStringList nomes(const TfmLFRelatorios64::ConsultasFast& consultas)
    {
        QStringList out;
        for (const auto& q : consultas)
            out << nomeDe(q.get());
        return out;
    }

    // cargas and filtros grow together, so the same index in both is the same loader call.
    // relatorios takes one entry from each loader call and each builder call.
    QStringList cargas, relatorios, construcoes;
    std::vector<FiltroLF> filtros;
    bool falhar = false;
};

TEST_F(LFPesquisaTest, ABlankDateOrABadListStopsTheSearchAndKeepsTheLines)
{
    // One search that works comes first, so a refused search can be told from one that empties the
    // table. The accepted cases give the same line again, since series and CFOP are not part of
    // the recorded name.
    pesquisar("Apuração > IPI");
    const QStringList antes = {"MontarRelApuracaoIPI(CarregaMvtoFiscal(E+CFOP;A),CarregaMvtoFiscal(S+CFOP;A))"};
    ASSERT_EQ(linhas(), antes);
    TfmLFRelatorios64& w = fm();

    struct Caso {
        QString serie, cfop;
        QString erro;  // empty: the search runs
        bool semDe = false, semAte = false;
    };
    const QString serieInvalida = QStringLiteral(
        "Lista de Séries inválida. Informe os códigos entre aspas simples, separados por vírgula: '01', '02'.");
    const QString cfopInvalida = QStringLiteral(
        "Lista de CFOPs inválida. Informe os códigos entre aspas simples, separados por vírgula: '05102', '06102'.");
    // Accepted are nothing, blanks alone, and quoted codes parted by commas, with or without a
    // blank after the comma; a doubled quote inside a code stands for one quote. Refused are a
    // bare code, text after a closing quote, a comma with no code behind it and a quote that is
    // not closed.
    const std::vector<Caso> casos = {
        {"", "", "Informe o Período. Data Inicial não está preenchida.", true},
        {"", "", "Informe o Período. Data Final não está preenchida.", false, true},
        {"'01', '02'", "", {}},
        {"  ", "'05102','06102'", {}},
        {"'0''1'", "", {}},
        {"01", "", serieInvalida},
        {"'01' or 1=1", "", serieInvalida},
        {"'01',,", "", serieInvalida},
        {"'01", "", serieInvalida},
        {"", "05102", cfopInvalida},
        {"", "'05102'); delete from AUGC01PA; --", cfopInvalida},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.serie + " | " + c.cfop).toStdString());
        w.edSerie->setText(c.serie);
        w.edCFOP->setText(c.cfop);
        // Both dates are set anew in every case, so the blank one of the first two cases does not
        // carry over into the list checks, where it would raise the period message instead.
        w.deDataDe->setDate(c.semDe ? std::nullopt : std::optional<QDate>(QDate(2024, 2, 1)));
        w.deDataAte->setDate(c.semAte ? std::nullopt : std::optional<QDate>(QDate(2024, 2, 29)));
        cargas.clear();
        filtros.clear();
        // The driver has to know the message before the click that raises it; verify straight
        // after the click settles the case before the next one starts.
        if (!c.erro.isEmpty())
            driver.expectError(c.erro);
        w.btPesquisar->click();
        driver.verify();
        EXPECT_EQ(linhas(), antes);
        // A refused search must stop before the first loader, not merely before the lines are
        // replaced.
        EXPECT_EQ(cargas.isEmpty(), !c.erro.isEmpty());
        if (c.erro.isEmpty()) {
            // The IPI report runs one loader for entries and one for exits, hence two filters. The
            // assertion guards the indexing below it.
            ASSERT_EQ(filtros.size(), 2u);
            EXPECT_EQ(filtros[0].serie, c.serie);  // as typed
            EXPECT_EQ(filtros[0].cfop, c.cfop);
        }
    }
}

TEST_F(LFPesquisaTest, EachKeyRunsItsLoadersAndHandsTheirQueriesOn)
{
    TfmLFRelatorios64& w = fm();
    // A branch other than the current one keeps two sources apart: the loaders' filter takes the
    // typed "07", while the builder of the credit adjudication report receives dm->sFilial.
    w.edFilial->setText(QStringLiteral("07"));
    ASSERT_NE(dm->sFilial, QStringLiteral("07"));
    struct Caso {
        QString relatorio;
        QStringList cargas;
        QString construcao;
        bool somarUFRemetente = false;
    };
    // Each case gives the loader calls in the order they run and the builder's arguments in
    // theirs. The state and municipality builders get two unused positions first, the ICMS report
    // changes its builder but not its loaders with the sender box, and DIRF runs four loaders of
    // which the builder sees one. The last key is a group with neither loaders nor builder.
    const std::vector<Caso> casos = {
        {"Livros > Entrada > ICMS/IPI",
         {"CarregaMvtoFiscal(E;A)", "CarregaMvtoFiscal(E+CFOPItem;A)", "CarregaMvtoFiscal(E+UF;A)",
          "CarregaMvtoFiscal(E+UFCFOP;A)"},
         "MontarRelLivroEntrada(CarregaMvtoFiscal(E;A),CarregaMvtoFiscal(E+CFOPItem;A),CarregaMvtoFiscal(E+UF;A),"
         "CarregaMvtoFiscal(E+UFCFOP;A))"},
        {"Livros > Saída > PIS/COFINS",
         {"CarregaMvtoFiscalPIS_COFINS_porItem(S;A)", "CarregaMvtoFiscalPIS_COFINS_porItem(S+CFOPItem;A)",
          "CarregaMvtoFiscalPIS_COFINS_porItem(S+CFOPItem+UF;A)", "CarregaMvtoFiscalPIS_COFINS_porItem(S+UFCFOP;A)"},
         "MontarRelLivroSaidaPIS_COFINS(CarregaMvtoFiscalPIS_COFINS_porItem(S;A),"
         "CarregaMvtoFiscalPIS_COFINS_porItem(S+CFOPItem;A),CarregaMvtoFiscalPIS_COFINS_porItem(S+CFOPItem+UF;A),"
         "CarregaMvtoFiscalPIS_COFINS_porItem(S+UFCFOP;A))"},
        {"Apuração > Apuração por Estado",
         {"CarregaMvtoFiscal(E+UF;E)", "CarregaMvtoFiscal(E+UFCFOP;E)", "CarregaMvtoFiscal(S+UF;S)",
          "CarregaMvtoFiscal(S+UFCFOP;S)"},
         "MontarRelApuracaoPorEstado(none,none,CarregaMvtoFiscal(E+UF;E),CarregaMvtoFiscal(E+UFCFOP;E),"
         "CarregaMvtoFiscal(S+UF;S),CarregaMvtoFiscal(S+UFCFOP;S))"},
        {"Apuração > Apuração por Município",
         {"CarregaMvtoFiscal(E+MunicipioUF;E)", "CarregaMvtoFiscal(E+MunicipioUFCFOP;E)",
          "CarregaMvtoFiscal(S+MunicipioUF;S)", "CarregaMvtoFiscal(S+MunicipioUFCFOP;S)"},
         "MontarRelApuracaoPorMunicipio(none,none,CarregaMvtoFiscal(E+MunicipioUF;E),"
         "CarregaMvtoFiscal(E+MunicipioUFCFOP;E),CarregaMvtoFiscal(S+MunicipioUF;S),"
         "CarregaMvtoFiscal(S+MunicipioUFCFOP;S))"},
        {"Apuração > ICMS", {"CarregaMvtoFiscal(E+CFOP;A)", "CarregaMvtoFiscal(S+CFOP;A)"},
         "MontarRelApuracaoICMS(CarregaMvtoFiscal(E+CFOP;A),CarregaMvtoFiscal(S+CFOP;A))"},
        {"Apuração > ICMS", {"CarregaMvtoFiscal(E+CFOP;A)", "CarregaMvtoFiscal(S+CFOP;A)"},
         "MontarRelApuracaoICMScomPARTILHA(CarregaMvtoFiscal(E+CFOP;A),CarregaMvtoFiscal(S+CFOP;A))", true},
        {"Apuração > Partilha de ICMS", {"CarregaMvtoFiscalPartilhaICMS(S+CFOP;A)", "CarregaMvtoFiscal(S+UF;S)"},
         "MontarRelApuracaoPartilhaICMS(CarregaMvtoFiscalPartilhaICMS(S+CFOP;A),CarregaMvtoFiscal(S+UF;S))"},
        {"Apuração > Adjudicação de Crédito de ICMS por Subst.", {"CarregaAdjudicacaoCreditoICMS(;A)"},
         "MontarRelAdjudicacaoCreditoICMS(CarregaAdjudicacaoCreditoICMS(;A),filial=" + dm->sFilial + ")"},
        {"Apuração > CSLL", {"CarregaMvtoFiscalCSLL(E+CFOPItem+ItemAliquota;A)",
                             "CarregaMvtoFiscalCSLL(S+CFOPItem+ItemAliquota;A)"},
         "MontarRelApuracaoCSLL(CarregaMvtoFiscalCSLL(E+CFOPItem+ItemAliquota;A),"
         "CarregaMvtoFiscalCSLL(S+CFOPItem+ItemAliquota;A))"},
        {"Outros > DIRF",
         {"CarregaDIRF(;A)", "CarregaDIRFFAST(;A)", "CarregaDIRFFAST_TotEnt(;A)", "CarregaDIRFFAST_TotSai(;A)"},
         "MontarRelDIRF(CarregaDIRF(;A))"},
        {"Livros > Entrada", {}, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.relatorio.toStdString() + (c.somarUFRemetente ? " +UF" : ""));
        // Set in both directions for every case, because a box left ticked by the ICMS case would
        // pick the other builder in a later one.
        w.ckSomarICMSUFREM->setChecked(c.somarUFRemetente);
        pesquisar(c.relatorio);
        EXPECT_EQ(cargas, c.cargas);
        EXPECT_EQ(construcoes, c.construcao.isEmpty() ? QStringList() : QStringList{c.construcao});
        EXPECT_EQ(linhas(), construcoes);
        // The group key leaves the same three entries: the routine runs to its end even when there
        // is nothing to load.
        EXPECT_EQ(traceOf(MarcaMontar),
                  QStringList({"***INICIO", "Relatorio Selecionado:" + c.relatorio, "***FIM"}));
        trace.clear();
        for (const FiltroLF& f : filtros) {
            EXPECT_EQ(f.dataDe, QDate(2024, 2, 1));
            EXPECT_EQ(f.filial, "07");
        }
        EXPECT_EQ(relatorios.size(), cargas.size() + construcoes.size());  // loaders and builder read the key
        for (const QString& r : relatorios)
            EXPECT_EQ(r, c.relatorio);
        relatorios.clear();
    }
    driver.verify();  // no message for a group key
    // DIRF was the last report but one. The group key searched after it leaves the three template
    // queries in place.
    ASSERT_TRUE(w.quFastDIRF && w.quFastDIRFTotEnt && w.quFastDIRFTotSai);
    EXPECT_EQ(nomeDe(w.quFastDIRFTotSai.get()), "CarregaDIRFFAST_TotSai(;A)");
    EXPECT_TRUE(w.quFastDIRF->isActive());  // the loader's own query, open
}

TEST_F(LFPesquisaTest, TemplateSlotsKeepTheLastSearchOfTheirKeys)
{
    TfmLFRelatorios64& w = fm();
    w.edSerie->setText(QStringLiteral("'01'"));
    pesquisar("Livros > Saída > ICMS/IPI");
    // The copies stand in their own order, with UFCFOP before UF. The entry book's loaders run the
    // other way round, UF first, so a position here is not the position of a call.
    const QStringList livro = {"CarregaMvtoFiscal(S;A)", "CarregaMvtoFiscal(S+CFOPItem;A)",
                               "CarregaMvtoFiscal(S+UFCFOP;A)", "CarregaMvtoFiscal(S+UF;A)"};
    EXPECT_EQ(nomes(w.quFastLivroIcmsIpi), livro);
    for (const auto& q : w.quFastLivroIcmsIpi) {
        EXPECT_FALSE(q->isActive());  // statements for the template, not read here
        // SQL and parameter are both carried over: nomes read the parameter above, and this
        // compares the statement.
        EXPECT_EQ(q->sql(), "select cast(:n as varchar(80)) as N from RDB$DATABASE");
    }

    pesquisar("Apuração > Apuração por Estado");
    // Within each pair the copies are swapped against the calls: the loaders run E+UF and then
    // E+UFCFOP, while the slot holds E+UFCFOP first.
    EXPECT_EQ(nomes(w.quFastPorEstado),
              QStringList({"CarregaMvtoFiscal(E+UFCFOP;E)", "CarregaMvtoFiscal(E+UF;E)",
                           "CarregaMvtoFiscal(S+UFCFOP;S)", "CarregaMvtoFiscal(S+UF;S)"}));
    EXPECT_EQ(nomes(w.quFastLivroIcmsIpi), livro);  // another key leaves them alone

    // The entry book for ISSQN must not fill the slot that belongs to the exit book.
    pesquisar("Livros > Entrada > ISSQN");
    EXPECT_TRUE(w.quFastLivroSaidaIssqn.empty());
    pesquisar("Livros > Saída > ISSQN");
    EXPECT_EQ(nomes(w.quFastLivroSaidaIssqn),
              QStringList({"CarregaMvtoFiscalISSQN(S;A)", "CarregaMvtoFiscalISSQN(S+CFOPItem;A)",
                           "CarregaMvtoFiscalISSQN(S+UFCFOP;A)", "CarregaMvtoFiscalISSQN(S+CFOPItem+UF;A)"}));
    pesquisar("Consolidação > PIS/COFINS por CST");
    EXPECT_EQ(nomes(w.quFastConsolidacao), QStringList({"CarregaMvtoConsolidadoPisCofins(;A)"}));

    // The two books share theirs: the last search of either is kept.
    pesquisar("Livros > Entrada > ICMS/IPI");
    EXPECT_EQ(nomes(w.quFastLivroIcmsIpi).at(2), "CarregaMvtoFiscal(E+UFCFOP;A)");
    pesquisar("Apuração > ICMS");
    EXPECT_EQ(nomes(w.quFastApurICMS), QStringList({"CarregaMvtoFiscal(E+CFOP;A)", "CarregaMvtoFiscal(S+CFOP;A)"}));
    // Run again so that the shared slot goes from the entry book back to the exit book; the name
    // read below then starts with S.
    pesquisar("Livros > Saída > ICMS/IPI");

    // The copies stand on their own once the loaders' queries are gone.
    w.quFastLivroIcmsIpi[0]->open();
    EXPECT_EQ(w.quFastLivroIcmsIpi[0]->fieldByName("N").asString(), "CarregaMvtoFiscal(S;A)");
    w.quFastLivroIcmsIpi[0]->close();
}

TEST_F(LFPesquisaTest, AReportWithoutItsRoutinesGivesNoLinesAndNoMessage)
{
    RegistrarConstrutorLF(ConstrutorLF::MontarRelApuracaoIPI, nullptr);
    pesquisar("Apuração > IPI");
    // One loader out of four is gone, the one that would run last. None of the other three may run
    // either, so the search has to look for its routines before it calls the first.
    RegistrarCarregadorLF(CarregadorLF::CarregaDIRFFAST_TotSai, nullptr);
    pesquisar("Outros > DIRF");
    EXPECT_TRUE(cargas.isEmpty());
    EXPECT_TRUE(construcoes.isEmpty());
    EXPECT_TRUE(linhas().isEmpty());
    EXPECT_FALSE(fm().quFastDIRF);
}

TEST_F(LFPesquisaTest, TheGIATakesOneMonthOfOneYear)
{
    struct Caso {
        QDate de, ate;
        bool roda;
    };
    // The last case is why month and year are both compared: January 2024 to January 2025 has
    // equal months and still spans a year.
    const Caso casos[] = {
        {{2024, 2, 1}, {2024, 2, 29}, true},
        {{2024, 1, 1}, {2024, 2, 29}, false},
        {{2024, 1, 1}, {2025, 1, 31}, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ate.toString().toStdString());
        if (!c.roda)
            driver.expectWarning("Período Inválido\rInforme mês e ano do mês de referência.");
        pesquisar("Apuração > GIA", c.de, c.ate);
        driver.verify();
        // The GIA report loads twice and builds one line. A refused period gives no lines,
        // although the first case had left one.
        EXPECT_EQ(cargas.size(), c.roda ? 2 : 0);
        EXPECT_EQ(linhas().size(), c.roda ? 1 : 0);
    }
}

TEST_F(LFPesquisaTest, AFailingBuilderKeepsItsLinesAndTheGridComesBack)
{
    TfmLFRelatorios64& w = fm();
    falhar = true;
    driver.expectError("Falha do registro.");
    pesquisar("Apuração > IR");
    driver.verify();
    EXPECT_FALSE(w.cdsVertical.controlsDisabled());
    EXPECT_EQ(w.cdsVertical.recNo(), 1);
    EXPECT_EQ(linhas().size(), 2);
    // The two entries are the start mark and the name of the selected report.
    EXPECT_EQ(traceOf(MarcaMontar).size(), 2);  // no "***FIM" after the failure

    falhar = false;
    pesquisar("Apuração > IR");
    EXPECT_EQ(w.cdsVertical.recNo(), 1);
    EXPECT_EQ(linhas().size(), 1);  // the lines of the last search only
}

TEST_F(LFPesquisaTest, RunningTotalsTruncateAfterEveryAddition)
{
    TfmLFRelatorios64& w = fm();
    const QString chave = QStringLiteral("1.000 Valor Contábil");
    auto c = [](const char* v) { return *Currency::parse(v); };
    struct Caso {
        std::vector<const char*> somas;
        const char* total;
    };
    // Each sum is cut to cents before the next addition: 10.005 becomes 10.00, and 10.006 becomes
    // 10.00 again, where adding first would give 10.01. Five times 0.006 therefore stays 0 and not
    // 0.03. The cut goes toward zero: -150.491 becomes -150.49.
    const Caso casos[] = {
        {{"10.005", "0.006"}, "10.00"},
        {{"0.006", "0.006", "0.006", "0.006", "0.006"}, "0"},
        {{"0.03"}, "0.03"},
        {{"-150.5", "0.009"}, "-150.49"},
    };
    for (const Caso& k : casos) {
        // With true as first argument the call is a reset. The key has to be created again
        // afterwards, because adding to an absent key does not create it.
        w.TotalizarRegistros(true, QString(), Currency());
        w.CriarTotalRegistro(chave);
        for (const char* v : k.somas)
            w.TotalizarRegistros(false, chave, c(v));
        EXPECT_EQ(w.RetornaTotalRegistro(chave), c(k.total)) << k.total;
    }

    // Trimmed and in any case; the first of a key appended twice; an absent key.
    w.TotalizarRegistros(true, QString(), Currency());
    w.CriarTotalRegistro(chave);
    w.CriarTotalRegistro(chave);
    trace.clear();
    w.TotalizarRegistros(false, QStringLiteral("1.000 valor contábil "), c("2.5"));
    EXPECT_EQ(traceOf(MarcaTotalizar),
              QStringList({"***INICIO", "Chave:1.000 valor contábil ", "Valor:2.5", "Zerar:False",
                           "Encontrou registro", "Total Antes:0", "Total Após:2.5", "***FIM"}));
    EXPECT_EQ(w.RetornaTotalRegistro(QStringLiteral(" 1.000 VALOR CONTÁBIL")), c("2.5"));
    // The second record of the doubled key is still zero, so the addition and the lookup both stop
    // at the first match.
    w.cdsTmp.last();
    EXPECT_EQ(w.cdsTmp.fieldByName("TOTAL").asCurrency(), Currency());
    w.TotalizarRegistros(false, QStringLiteral("2.000 Base de Cálculo"), c("7"));
    EXPECT_EQ(w.cdsTmp.recordCount(), 2);  // no key made
    // The first call left eight entries, 0 to 7. The second adds its start mark, key, value and
    // reset flag at 8 to 11, so the outcome of its lookup stands at 12.
    EXPECT_EQ(traceOf(MarcaTotalizar).at(12), QStringLiteral("NÃO Encontrou Registro"));
    // An absent key reads as zero, so the return value alone does not tell it from a key whose sum
    // is zero.
    EXPECT_EQ(w.RetornaTotalRegistro(QStringLiteral("2.000 Base de Cálculo")), Currency());

    // A reset empties the table.
    w.TotalizarRegistros(true, QString(), Currency());
    EXPECT_TRUE(w.cdsTmp.isEmpty());
    EXPECT_EQ(w.RetornaTotalRegistro(chave), Currency());
}

TEST_F(LFPesquisaTest, TotalsThatFailSayWhy)
{
    TfmLFRelatorios64& w = fm();
    // A closed table makes both routines fail, and they end differently: the addition reports and
    // then throws Abort, so its caller stops, while the lookup reports the same way and returns
    // zero.
    w.cdsTmp.close();
    driver.expectError("").expectWarning("Falha ao totalizar registro\r");
    EXPECT_THROW(w.TotalizarRegistros(false, QStringLiteral("1.000 Valor Contábil"), Currency(1)), Abort);
    EXPECT_TRUE(traceOf(MarcaTotalizar).last().startsWith(" EXCEPTION --> "));  // reported under the routine's name
    driver.expectError("").expectWarning("Falha ao retornar o totalizador do registro\r");
    EXPECT_EQ(w.RetornaTotalRegistro(QStringLiteral("1.000 Valor Contábil")), Currency());
    driver.verify();
    w.cdsTmp.open();
}

TEST(LFRelatoriosCodigo, TheCodeOfFiscalValues)
{
    struct Caso {
        const char *icms, *isento, *outras, *situacao, *codigo;
    };
    // The amounts count as if cut to cents: 0.004 of tax is none, so the exempt 5 gives "2", and
    // 0.009 with 0.001 leaves nothing. Tax comes before exempt, and exempt before others. With no
    // positive amount the situation decides: 06 and 08 give a blank, 00 and 02 give "ERRO". A
    // negative tax counts as no amount.
    const Caso casos[] = {
        {"0.004", "5", "0", "00", "2"},     {"0.004", "5", "1", "06", "2"},  {"0", "0", "0", "02", "ERRO"},
        {"0", "0", "0", "06", " "},         {"0", "0", "0", "08", " "},      {"1", "0", "0", "00", "1"},
        {"0", "0", "3", "00", "3"},         {"0.009", "0", "0.001", "00", "ERRO"}, {"-1", "0", "0", "06", " "},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TfmLFRelatorios64::RetornaCodApuracao(*Currency::parse(c.icms), *Currency::parse(c.isento),
                                                        *Currency::parse(c.outras), QString::fromLatin1(c.situacao)),
                  QString::fromLatin1(c.codigo))
            << c.icms << " " << c.isento << " " << c.outras << " " << c.situacao;
}

TEST_F(LFPesquisaTest, TheKeyboardReachesEveryControlInReadingOrderAndSearches)
{
    // The buttons for searching and printing are enabled once a report is selected, and a disabled
    // control is passed over by the Tab key, so the walk needs a selection first.
    pesquisar("Apuração > IPI");
    TfmLFRelatorios64& w = fm();
    const QStringList caminho = ctb::test::tabWalk(w);
    EXPECT_EQ(caminho, (QStringList{"qt_tabwidget_tabbar", "deDataDe", "deDataAte", "edNroDctoDe", "edNroDctoAte",
                                    "edCodCliForDe", "edCodCliForAte", "edSerie", "btAddSerie", "edFilial", "edCFOP",
                                    "btCFOP", "cklsOpcoesRel", "tvRelatorios", "meRelatorioDescricao",
                                    "qt_tabwidget_tabbar", "dbgdFISRelatorios", "btPesquisar", "btImprimir",
                                    "btVisualizar", "btExportar", "edLivro", "edPagina", "rdbRZ", "btSair"}));
    EXPECT_EQ(ctb::test::notReached(w, caminho), QStringList{});

    // "&Pesquisar" from the keyboard runs the search again.
    cargas.clear();
    // The key goes to the window's handle and not to a widget, so it takes the way of a real key
    // press and Alt+P is matched against the button's mnemonic.
    QTest::keyClick(w.windowHandle(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(ctb::test::waitFor([&] { return !cargas.isEmpty(); }));  // Qt animates the click
    EXPECT_EQ(cargas, QStringList({"CarregaMvtoFiscal(E+CFOP;A)", "CarregaMvtoFiscal(S+CFOP;A)"}));
    EXPECT_EQ(linhas().size(), 1);
}
