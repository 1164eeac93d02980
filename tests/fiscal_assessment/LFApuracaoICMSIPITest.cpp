// "Apuração > ICMS", its sender-share form, "Apuração > GIA" and "Apuração > IPI":
// the registers over literal CFOP rows (a whole section, the widths of every
// form with and without the CFOP description, the groups, empty queries, the
// datasets, a failure) and over a month searched through the window, the ICMS
// register saved as PDF and read back, and exported to a spreadsheet.
#include "LFApuracaoJanela.h"
#include "LFConsultas.h"

#include "Abort.h"
#include "DbGrid.h"
#include "Output.h"
#include "Query.h"
#include "TextoRelatorio.h"
#include "uLFRelatoriosRotinas.h"
#include "udmRelCTB.h"
#include "uLFRelatorios64OutrasOpcoes.h"
#include "XlsxSheet.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace ctb;
using ctb::fiscal_reports::ArgumentosLF;
using ctb::fiscal_reports::TfmLFRelatorios64;

namespace {

using Montar = void (*)(TfmLFRelatorios64&, const ArgumentosLF&);

// Every column any form reads, in this order in the literal rows.
const QStringList Colunas = {"CFOP",       "VLR_CONTABIL", "ICMS_BC",   "ICMS",       "ICMSUFREM", "ICMSTOTAL",
                             "ICMS_SENTO", "ICMS_OUTROS",  "ICMS_ST_BC", "ICMS_ST",   "GIAOUTRAS", "GIAAJUSTES",
                             "IPI_BC",     "IPI",          "IPI_ISENTO", "IPI_OUTRAS"};

// One register form: the builder to call and the layout its lines must have, so that one test body
// can run over all four. The amounts start at the same column in detail and subtotal lines, hence
// `rotulo` is 15 plus `cfop`.
struct Forma {
    const char* nome;
    Montar montar;
    QStringList colunas;  // the amount columns in print order
    // One width per amount column, in the order of `colunas`. With `rotulo` they add up to the
    // last entry of `linhas`: for the base form 25 + 150 = 175.
    std::vector<int> larguras;
    int cfop, rotulo;                 // detail CFOP column and subtotal label widths
    std::array<int, 4> linhas;        // header 1, 2, 3 and the detail/subtotal/total widths
    // True where a balance section follows the entries and the exits.
    bool saldos;
};
const Forma Base{"base", fiscal_assessment::MontarRelApuracaoICMS,
                 {"VLR_CONTABIL", "ICMS_BC", "ICMS", "ICMSUFREM", "ICMS_SENTO", "ICMS_OUTROS", "ICMS_ST_BC", "ICMS_ST"},
                 {17, 21, 17, 19, 21, 21, 17, 17}, 10, 25, {166, 145, 175, 175}, true};
// Reads ICMSTOTAL where the base form reads ICMS and ICMSUFREM, so tax and sender share come as
// one amount and there is one column fewer.
const Forma ComPartilha{"sender share", fiscal_assessment::MontarRelApuracaoICMScomPARTILHA,
                        {"VLR_CONTABIL", "ICMS_BC", "ICMSTOTAL", "ICMS_SENTO", "ICMS_OUTROS", "ICMS_ST_BC", "ICMS_ST"},
                        {17, 21, 21, 21, 21, 17, 17}, 15, 30, {171, 135, 165, 165}, true};
// The one form without a balance: its output ends with the closing rule of the exits.
const Forma GIA{"GIA", fiscal_assessment::MontarRelApuracaoICMSGIA,
                {"VLR_CONTABIL", "ICMS_BC", "ICMS", "ICMS_SENTO", "GIAOUTRAS", "GIAAJUSTES"},
                {17, 21, 21, 21, 21, 27}, 15, 30, {171, 135, 158, 158}, false};
const Forma IPI{"IPI", fiscal_assessment::MontarRelApuracaoIPI,
                {"VLR_CONTABIL", "IPI_BC", "IPI", "IPI_ISENTO", "IPI_OUTRAS"},
                {17, 30, 30, 30, 30}, 15, 30, {180, 180, 167, 167}, true};
// Pointers to the constants above, so a test can tell a form by its address, as the empty-query
// test does with &IPI.
const Forma* const Formas[] = {&Base, &ComPartilha, &GIA, &IPI};

QString r() { return QString(300, u'-'); }
// An amount as the registers print it: grouped thousands, two decimals, pt-BR.
QString brl(double v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2); }
// Goes through double, so that amounts read from the database and literal ones are formatted by
// the same code.
QString brl(Currency c) { return brl(c.toDouble()); }
QString titulo(const QString& t) { return t.leftJustified(300); }
QString amt(const char* v, int largura) { return QString::fromUtf8(v).rightJustified(largura); }

// A section's lines by position: rule, title, rule, 3 headers, rule, details...
struct Partes {
    // `total` stays empty when the section is cut short, so a missing total line shows up as a
    // failed comparison and not as an access out of range.
    QStringList cabecalho, detalhes, subtotais;
    QString total;
};
Partes partes(const QStringList& l, int inicio, int detalhes)
{
    Partes p;
    p.cabecalho = l.mid(inicio + 3, 3);
    p.detalhes = l.mid(inicio + 7, detalhes);
    const int fim = inicio + 7 + detalhes;
    p.subtotais = l.mid(fim + 3, 3);
    p.total = l.value(fim + 7);
    return p;
}
// Seven lines before the details and nine after: rule, title, rule, three subtotals, rule, total,
// rule. Six details give 22, which is also where the next section starts.
int tamanhoSecao(int detalhes) { return 7 + detalhes + 9; }

// The amounts after the first `largura` characters of a line, in order.
QStringList montantes(const QString& linha, int largura)
{
    // The label has to be cut off first, since "1.000 DO ESTADO" would otherwise be split into
    // amounts too. It works because a printed amount holds no blank.
    return linha.mid(largura).split(u' ', Qt::SkipEmptyParts);
}

}  // namespace

// Two ways into the registers: `montar` calls a builder directly over literal rows, while `mes`
// books a month that the tests then search through the window. The helpers below read the result
// back from the printed lines, the datasets or the trace.
class LFApuracaoICMSIPITest : public LFApuracaoTest {
protected:
    // A row may stop before the last column; what it leaves out prints as 0,00. Values go by the
    // position in `Colunas`, so a row that needs a late column must fill the ones before it.
    std::unique_ptr<db::Query> literal(const std::vector<QStringList>& linhas)
    {
        return test::literal({"CFOP"}, Colunas, linhas);
    }
    // Options go by position: the first asks for the "Outras Informações" dialog, the second for
    // the CFOP description. An empty list leaves both off.
    fiscal_reports::ContextoRelatorio contexto(QList<bool> opcoes = {})
    {
        fiscal_reports::ContextoRelatorio c;
        c.opcoes = opcoes;
        c.dataDe = QDate(2024, 3, 1);
        c.dataAte = QDate(2024, 3, 31);
        return c;
    }
    // Either query may be null, which leaves that section out. The queries stay the caller's and
    // must outlive the call.
    QStringList montar(const Forma& f, db::Query* entradas, db::Query* saidas, QList<bool> opcoes = {})
    {
        ArgumentosLF a;
        a.consultas = {entradas, saidas};
        a.contexto = contexto(opcoes);
        // Emptied first, or the lines of an earlier form in the same test would stay in front and
        // shift the positions `partes` counts.
        fm().cdsVertical.emptyDataSet();
        f.montar(fm(), a);
        return linhas();
    }
    // The dataset's rows: DESCRICAO and its amounts formatted as the lines print them.
    static std::vector<QStringList> linhasDe(db::ClientDataSet& ds)
    {
        // Reads every field but DESCRICAO as an amount, so it suits just the subtotal and total
        // datasets. It leaves the dataset's cursor at the end.
        std::vector<QStringList> out;
        for (ds.first(); !ds.eof(); ds.next()) {
            QStringList l;
            for (const db::Field* c : ds.fields())
                l << (c->fieldName() == "DESCRICAO" ? c->asString()
                                                    : brl(c->asCurrency()));
            out.push_back(l);
        }
        return out;
    }

    // One book line of the month, its document with it.
    struct Mov {
        // Filled by position in `mes`: movement, CFOP, operation, number, then value, base and
        // tax. The trailing amounts default to zero, so a line names them just as far as it needs.
        QString mov, cfop, operacao, numero;
        double valor, base, icms;
        double remetente = 0, outras = 0, baseIpi = 0, ipi = 0;
    };
    void mov(const Mov& m)
    {
        const auto c = [](double v) { return Currency::fromDouble(v); };
        const QDate dia(2024, 3, 10);
        // Entries come from supplier 00021, which `mes` registers first, and exits go to customer
        // 00050.
        const QString emitente = m.mov == "E" ? "00021" : "00050";
        // The document is written before its line, because the line needs the document's id.
        const int doc = fx->documentoLivro({.operacao = m.mov, .documento = m.numero, .emitente = emitente,
                                            .serie = "01", .dataDocumento = dia, .dataMovimento = dia,
                                            .colunas = {{"FMNFAPURACAO", "A"}, {"MELOCAL", "01"}}});
        fx->linhaLivro({.documento = doc, .cfop = m.cfop, .movimento = m.mov, .valor = c(m.valor), .data = dia,
                        .base = c(m.base), .icms = c(m.icms), .outras = c(m.outras), .numero = m.numero,
                        .emitente = emitente, .operacao = m.operacao, .dataMovimento = dia, .serie = "01",
                        .filial = "01", .baseIpi = c(m.baseIpi), .ipi = c(m.ipi),
                        .colunas = {{"FMVALORICMSUFREMET", c(m.remetente)}}});
    }
    // Entries 01102, 02102, 03102 and a marked 01403 (50,00 unexplained);
    // exits 05102, 06108 with a sender share of 20,00 and 07101.
    void mes()
    {
        fx->fornecedor({.codigo = "00021"});
        // The second character of the five-digit CFOP is its group. Below 4 it is an entry and
        // gets type 5, otherwise type 1: 01102 gives "5" and 05102 gives "1".
        for (const auto& [codigo, cfop] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"102", "01102"}, {"202", "02102"}, {"302", "03102"}, {"143", "01403"}, {"502", "05102"},
                 {"608", "06108"}, {"701", "07101"}})
            fx->operacao({.codigo = codigo, .cfop = cfop, .tipo = QString(cfop).mid(1, 1) < "4" ? "5" : "1"});
        // The entries' tax adds up to 180 + 60 + 0 + 27 = 267,00, the credit several tests expect.
        // This line also carries the month's only IPI credit, 100,00.
        mov({"E", "01102", "102", "000001", 1000, 1000, 180, 0, 0, 1000, 100});
        mov({"E", "02102", "202", "000002", 500, 500, 60});
        mov({"E", "03102", "302", "000003", 300, 0, 0, 0, 300});
        // Base 150 against a value of 200 with nothing in the other columns: the 50,00 left over
        // is what gets this CFOP its "*".
        mov({"E", "01403", "143", "000004", 200, 150, 27});
        mov({"S", "05102", "502", "000010", 1666.67, 1666.67, 300});
        // Tax 96 plus sender share 20 makes 116 for group 6, and with the 300 of 05102 the debits
        // come to 416,00. The IPI of 80,00 is the exits' only one.
        mov({"S", "06108", "608", "000011", 800, 800, 96, 20, 0, 800, 80});
        mov({"S", "07101", "701", "000012", 400, 0, 0, 0, 400});
    }
    // Sums straight from the book table, independently of the register's own query. The expression
    // becomes part of the statement, so it must be SQL written in the test; movement and group are
    // bound. No matching line gives 0.
    Currency soma(const QString& expressao, const QString& movimento, const QString& grupo)
    {
        return scalar(QStringLiteral("select coalesce(sum(%1), 0) from ALFM2001 where TIPO_MOVIMENTO_ESC = :m "
                                     "and substring(CODIGO_FISCAL from 2 for 1) = :g")
                          .arg(expressao),
                      {{"m", movimento}, {"g", grupo}})
            .asCurrency();
    }
    // The six group amounts the latest balance section received, as it traces them.
    QStringList gruposDoSaldo() const
    {
        QStringList out;
        for (const QString& t : traceOf(QStringLiteral("[TfmLFRelatorios64.ImprimirSaldosRelApuracao]")))
            if (t.startsWith(QStringLiteral("Entrada ")) || t.startsWith(QStringLiteral("Saída ")))
                out << t;
        // The trace keeps earlier runs of the same test, so only the last six lines belong to the
        // latest balance.
        return out.mid(out.size() - 6);
    }
    // The amount of a labelled balance line ("Créditos  Por   Entradas:").
    static QString saldo(const QStringList& l, const QString& rotulo)
    {
        // Matches at the start of the line, so "Créditos  Por   Entradas:" does not pick up the
        // line "Total dos Créditos  Por   Entradas:". The blanks inside the label count.
        for (const QString& x : l)
            if (x.startsWith(rotulo))
                return x.mid(rotulo.size()).trimmed();
        // A text no amount can equal, so a missing line fails the comparison and names its cause.
        return QStringLiteral("(none)");
    }
};

// The entries of the base form, line by line.
TEST_F(LFApuracaoICMSIPITest, TheBaseFormEntriesSectionWhole)
{
    // The rows cover a marked CFOP, the three entry groups, an exit CFOP and a blank one. 02102
    // has 48 of tax, 12 of share and 60 as their sum; this form prints the 48 and the 12 and
    // leaves the 60 unused.
    std::unique_ptr<db::Query> e = literal({
        {"*01403", "200", "150", "27"},
        {"01102", "1000", "1000", "180", "0", "180", "0", "0", "50", "9"},
        {"02102", "500", "400", "48", "12", "60", "100"},
        {"03102", "300", "0", "0", "0", "0", "0", "300"},
        {"05102", "77", "77", "7", "1", "8", "0", "0"},  // an exit among the entries
        {"", "11", "11", "1"},
    });
    const QStringList l = montar(Base, e.get(), nullptr);
    // A detail line leaves the first 15 characters blank and puts the CFOP in the next 10, so its
    // amounts start at 25, right under those of the subtotal lines.
    const auto det = [](const char* cfop, std::initializer_list<const char*> v) {
        QString out = QString(15, u' ') + QString::fromUtf8(cfop).leftJustified(10);
        int i = 0;
        for (const char* x : v)
            out += amt(x, Base.larguras[i++]);
        return out;
    };
    const auto sub = [](const char* rotulo, std::initializer_list<const char*> v) {
        QString out = QString::fromUtf8(rotulo).leftJustified(25);
        int i = 0;
        for (const char* x : v)
            out += amt(x, Base.larguras[i++]);
        return out;
    };
    // Group 1 adds the marked row to the plain one: 200 + 1.000 = 1.200,00. The 77,00 of 05102 and
    // the 11,00 of the blank CFOP are printed but belong to no entry group, so the total is
    // 2.000,00 and not 2.088,00.
    const QStringList esperado = {
        r(),
        titulo("ENTRADAS"),
        r(),
        QStringLiteral("CODIFICAÇÃO").leftJustified(25) + QStringLiteral("VALORES CONTÁBEIS").leftJustified(21)
            + QStringLiteral("ICMS - VALORES FISCAIS").leftJustified(120),
        QStringLiteral("CONTÁBIL").leftJustified(15) + QStringLiteral("FISCAL").leftJustified(10) + QString(21, u' ')
            + QStringLiteral("OPERAÇÕES COM CRÉDITO DO IMPOSTO").leftJustified(57)
            + QStringLiteral("OPERAÇÕES SEM CRÉDITO DO IMPOSTO").leftJustified(42),
        QString(46, u' ') + QStringLiteral("BASE DE CÁLCULO").leftJustified(21)
            + QStringLiteral("   IMP. CREDITADO").leftJustified(17) + QStringLiteral("   ICMS REMETENTE").leftJustified(19)
            + QStringLiteral("ISENTAS NÃO TRIB.").leftJustified(21) + QStringLiteral("OUTRAS").rightJustified(17)
            + QStringLiteral("BASE ICMS ST").rightJustified(17) + QStringLiteral("ICMS ST").rightJustified(17),
        r(),
        det("*01403", {"200,00", "150,00", "27,00", "0,00", "0,00", "0,00", "0,00", "0,00"}),
        det("01102", {"1.000,00", "1.000,00", "180,00", "0,00", "0,00", "0,00", "50,00", "9,00"}),
        det("02102", {"500,00", "400,00", "48,00", "12,00", "100,00", "0,00", "0,00", "0,00"}),
        det("03102", {"300,00", "0,00", "0,00", "0,00", "0,00", "300,00", "0,00", "0,00"}),
        det("05102", {"77,00", "77,00", "7,00", "1,00", "0,00", "0,00", "0,00", "0,00"}),
        det("", {"11,00", "11,00", "1,00", "0,00", "0,00", "0,00", "0,00", "0,00"}),
        r(),
        titulo("SUBTOTAIS ENTRADAS"),
        r(),
        sub("1.000 DO ESTADO", {"1.200,00", "1.150,00", "207,00", "0,00", "0,00", "0,00", "50,00", "9,00"}),
        sub("2.000 DE OUTROS ESTADOS", {"500,00", "400,00", "48,00", "12,00", "100,00", "0,00", "0,00", "0,00"}),
        sub("3.000 DO EXTERIOR", {"300,00", "0,00", "0,00", "0,00", "0,00", "300,00", "0,00", "0,00"}),
        r(),
        sub("TOTAIS", {"2.000,00", "1.550,00", "255,00", "12,00", "100,00", "300,00", "50,00", "9,00"}),
        r(),
    };
    // Compares just as many lines as the section has, since the balance comes after it.
    EXPECT_EQ(l.mid(0, esperado.size()), esperado) << l.join('\n').toStdString();
    // The balance follows: the credits are each group's own tax and sender share.
    EXPECT_EQ(saldo(l, "Créditos  Por   Entradas:"), "267,00");
    // With no exits query the debits line is still printed, at zero.
    EXPECT_EQ(saldo(l, "Débitos  Por   Saídas:"), "0,00");
}

// Every form's line widths, and the description widening on header and detail lines only.
TEST_F(LFApuracaoICMSIPITest, LineWidthsOfEveryFormWithAndWithoutTheDescription)
{
    // The descriptions come from the CFOP register, so both codes must be there before a form is
    // built with that option on.
    fx->cfop("01102");
    fx->cfop("05102");
    const QString descricao = scalar("select DESCRICAO from ALFC2101 where CODIGO_OPERACAO = '01102'").asString();
    // A blank description would let the wrapped text check below pass without proving anything.
    ASSERT_FALSE(descricao.isEmpty());
    for (const Forma* f : Formas)
        for (const int d : {0, 10}) {
            SCOPED_TRACE(std::string(f->nome) + " d=" + std::to_string(d));
            // All sixteen columns are filled, because the four forms read different ones.
            std::unique_ptr<db::Query> e = literal({{"01102", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1",
                                                     "1", "1", "1", "1"}});
            std::unique_ptr<db::Query> s = literal({{"05102", "2", "2", "2", "2", "2", "2", "2", "2", "2", "2", "2",
                                                     "2", "2", "2", "2"}});
            const QStringList l = montar(*f, e.get(), s.get(), {false, d == 10});
            // A row's lines: the description that the widened column does not hold goes on below it.
            const auto detalhes = [&](int inicio) { return int(l.indexOf(regua(), inicio + 7)) - (inicio + 7); };
            // Counts the details by looking for the rule that closes them. A long description
            // wraps onto further lines, so one row does not always mean one line.
            int inicio = 0;
            for (const char* cfop : {"01102", "05102"}) {
                const int n = detalhes(inicio);
                const Partes p = partes(l, inicio, n);
                ASSERT_EQ(p.cabecalho.size(), 3);
                for (int i = 0; i < 3; ++i)
                    EXPECT_EQ(p.cabecalho[i].size(), f->linhas[i] + d) << "header " << i + 1;
                ASSERT_GE(p.detalhes.size(), 1);
                // Only the first line of a row carries the amounts and so has the full width.
                EXPECT_EQ(p.detalhes[0].size(), f->linhas[3] + d);
                // The description, read from the CFOP register, widens the CFOP column and prints whole.
                QStringList pedacos;
                // Cuts the CFOP column out of each line, 10 or 15 characters wide plus the 10
                // extra, so that the pieces joined again must give the whole description.
                for (const QString& x : p.detalhes)
                    pedacos << x.mid(15, f->cfop + d).trimmed();
                const QString texto = QString::fromLatin1(cfop) + " - "
                                      + scalar("select DESCRICAO from ALFC2101 where CODIGO_OPERACAO = :c",
                                               {{"c", QString::fromLatin1(cfop)}})
                                            .asString();
                EXPECT_EQ(pedacos.join(' '), d ? texto.simplified() : QString::fromLatin1(cfop));
                // A continuation line has nothing in the first 15 characters and ends before the
                // amounts begin.
                for (const QString& x : p.detalhes.mid(1))
                    EXPECT_TRUE(x.left(15).trimmed().isEmpty() && x.size() <= 15 + f->cfop + d) << x.toStdString();
                // Subtotal and total lines keep their width even when the detail lines grow by 10,
                // so their amounts no longer stand under those of the details.
                for (const QString& s : p.subtotais)
                    EXPECT_EQ(s.size(), f->linhas[3]) << s.toStdString();
                EXPECT_EQ(p.total.size(), f->linhas[3]);
                EXPECT_TRUE(p.total.startsWith("TOTAIS"));
                // The exits start where this section ends, which depends on how many lines its
                // description took.
                inicio += tamanhoSecao(n);
            }
            // Lines left after both sections can only be the balance, so they must exist exactly
            // for the forms that have one.
            EXPECT_EQ(l.size() > inicio, f->saldos);
        }
}

// Each subtotal amount is its own group's total of its own column; the total
// the three subtotals summed; other groups and a marked CFOP as the rule says.
TEST_F(LFApuracaoICMSIPITest, EachSubtotalIsItsOwnGroupsColumnAndTheTotalTheirSum)
{
    // Row n, column k holds n * 100 + k: every amount tells its row and column.
    std::vector<QStringList> ent, sai;
    // The last two CFOPs of the entries, and the last two of the exits, fit no group of their
    // section: they must be printed and left out of every sum.
    const QStringList cfopsEnt = {"01102", "*01403", "02102", "03102", "05102", ""};
    const QStringList cfopsSai = {"05102", "06108", "07101", "*06109", "01102", "x"};
    const auto linha = [](const QString& cfop, int n) {
        QStringList l{cfop};
        for (int k = 1; k < Colunas.size(); ++k)
            l << QString::number(n * 100 + k);
        return l;
    };
    // Entries are rows 1 to 6 and exits rows 11 to 16, so an amount taken from the wrong section
    // also shows.
    for (int n = 0; n < cfopsEnt.size(); ++n) {
        ent.push_back(linha(cfopsEnt[n], n + 1));
        sai.push_back(linha(cfopsSai[n], n + 11));
    }
    // The groups' rows: entries 1 {01102, *01403}, 2, 3; exits 5, 6 {06108, *06109}, 7.
    const std::vector<std::vector<int>> gruposEnt = {{1, 2}, {3}, {4}}, gruposSai = {{11}, {12, 14}, {13}};
    for (const Forma* f : Formas) {
        SCOPED_TRACE(f->nome);
        std::unique_ptr<db::Query> e = literal(ent), s = literal(sai);
        const QStringList l = montar(*f, e.get(), s.get());
        for (const auto& [inicio, grupos] :
             {std::pair{0, gruposEnt}, std::pair{tamanhoSecao(6), gruposSai}}) {
            const Partes p = partes(l, inicio, 6);
            ASSERT_EQ(p.subtotais.size(), 3);
            std::vector<double> total(f->colunas.size(), 0);
            for (int g = 0; g < 3; ++g) {
                QStringList esperado;
                for (int c = 0; c < f->colunas.size(); ++c) {
                    // The position in `Colunas` is the k of the row values. For ICMS it is 3, so
                    // entry group 1, rows 1 and 2, gives 103 + 203 = 306,00.
                    const int k = int(Colunas.indexOf(f->colunas[c]));
                    double v = 0;
                    for (const int n : grupos[g])
                        v += n * 100 + k;
                    // The total is built from the groups, not from the rows. For the entries' ICMS
                    // it is 306 + 303 + 403 = 1.012,00, without rows 5 and 6.
                    total[c] += v;
                    esperado << brl(v);
                }
                EXPECT_EQ(montantes(p.subtotais[g], f->rotulo), esperado) << p.subtotais[g].toStdString();
            }
            QStringList somas;
            for (const double v : total)
                somas << brl(v);
            EXPECT_EQ(montantes(p.total, f->rotulo), somas);
            // Every row printed, the marked ones with their "*".
            EXPECT_EQ(p.detalhes.size(), 6);
        }
        EXPECT_TRUE(partes(l, 0, 6).detalhes[1].mid(15).startsWith("*01403"));
    }
}

TEST_F(LFApuracaoICMSIPITest, EmptyQueriesGiveFullSectionsOfZeros)
{
    for (const Forma* f : Formas) {
        SCOPED_TRACE(f->nome);
        // The forms share the module's datasets, so rows left by the form before could satisfy the
        // counts below. The pointer is cleared with the object, which makes the builder start from
        // a new module.
        delete frame::dmRelCTB;
        frame::dmRelCTB = nullptr;
        std::unique_ptr<db::Query> e = literal({}), s = literal({});
        // Queries without rows are not the same as absent ones: both sections are printed in full,
        // 16 lines each.
        const QStringList l = montar(*f, e.get(), s.get());
        const QStringList zeros(int(f->colunas.size()), QStringLiteral("0,00"));
        for (const int inicio : {0, tamanhoSecao(0)}) {
            const Partes p = partes(l, inicio, 0);
            EXPECT_EQ(l.at(inicio + 1).trimmed(), inicio ? "SAÍDAS" : "ENTRADAS");
            ASSERT_EQ(p.subtotais.size(), 3);
            for (const QString& s : p.subtotais)
                EXPECT_EQ(montantes(s, f->rotulo), zeros) << s.toStdString();
            EXPECT_EQ(montantes(p.total, f->rotulo), zeros);
        }
        if (!f->saldos) {
            // For the GIA form the two sections are the whole output, and the balance and dataset
            // checks below do not apply.
            EXPECT_EQ(l.size(), 2 * tamanhoSecao(0));
            continue;
        }
        // The balance received six zeros.
        EXPECT_EQ(gruposDoSaldo(), (QStringList{"Entrada 1xxx:0", "Entrada 2xxx:0", "Entrada 3xxx:0", "Saída 5xxx:0",
                                                "Saída 6xxx:0", "Saída 7xxx:0"}));
        EXPECT_EQ(saldo(l, "Créditos  Por   Entradas:"), "0,00");
        EXPECT_EQ(saldo(l, "Débitos  Por   Saídas:"), "0,00");
        ASSERT_NE(frame::dmRelCTB, nullptr);
        frame::TdmRelCTB& dm = *frame::dmRelCTB;
        // The IPI form fills datasets of its own; the base and the sender-share forms share the
        // ICMS ones.
        const bool ipi = f == &IPI;
        for (db::ClientDataSet* ds : ipi ? std::vector<db::ClientDataSet*>{&dm.cdsLFApurIpiSubEnt, &dm.cdsLFApurIpiSubSai}
                                         : std::vector<db::ClientDataSet*>{&dm.cdsLFApurIcmsSubEnt, &dm.cdsLFApurIcmsSubSAI})
            EXPECT_EQ(ds->recordCount(), 3);
        for (db::ClientDataSet* ds : ipi ? std::vector<db::ClientDataSet*>{&dm.cdsLFApurIpiTotEnt, &dm.cdsLFApurIpiTotSai}
                                         : std::vector<db::ClientDataSet*>{&dm.cdsLFApurIcmsTotEnt, &dm.cdsLFApurIcmsTotSAI}) {
            const std::vector<QStringList> rows = linhasDe(*ds);
            ASSERT_EQ(rows.size(), 1u);
            // The expected zeros follow the number of fields in the row, because the ICMS and IPI
            // datasets need not have the same number.
            EXPECT_EQ(rows[0], QStringList{"TOTAIS"} + QStringList(rows[0].size() - 1, "0,00"));
        }
    }
}

// A query absent leaves its section out and gives the balance zeros for it.
TEST_F(LFApuracaoICMSIPITest, AnAbsentQueryLeavesItsSectionOut)
{
    // Tax 18 and sender share 2 make the 20,00 of debits expected below.
    std::unique_ptr<db::Query> s = literal({{"05102", "100", "100", "18", "2", "20"}});
    const QStringList l = montar(Base, nullptr, s.get());
    EXPECT_EQ(l.at(1).trimmed(), "SAÍDAS");
    EXPECT_EQ(saldo(l, "Créditos  Por   Entradas:"), "0,00");
    EXPECT_EQ(saldo(l, "Débitos  Por   Saídas:"), "20,00");
}

TEST_F(LFApuracaoICMSIPITest, DatasetRowsHoldThePrintedNumbersAndASecondRunReplacesThem)
{
    // Tax, share and their sum all differ (162, 5 and 167), so a field filled from the wrong
    // column would show.
    std::unique_ptr<db::Query> e = literal({{"01102", "1000", "900", "162", "5", "167", "100", "0", "40", "7"}});
    std::unique_ptr<db::Query> s = literal({{"06108", "800", "800", "96", "20", "116", "0", "0", "0", "0"}});
    const QStringList l = montar(Base, e.get(), s.get());
    frame::TdmRelCTB& dm = *frame::dmRelCTB;
    // Each row as its printed line: the label and the amounts, the sender share left out.
    for (const auto& [inicio, sub, tot] :
         {std::tuple{0, &dm.cdsLFApurIcmsSubEnt, &dm.cdsLFApurIcmsTotEnt},
          std::tuple{tamanhoSecao(1), &dm.cdsLFApurIcmsSubSAI, &dm.cdsLFApurIcmsTotSAI}}) {
        const Partes p = partes(l, inicio, 1);
        std::vector<QStringList> impressas;
        for (const QString& x : p.subtotais + QStringList{p.total}) {
            QStringList m = montantes(x, Base.rotulo);
            // The fourth printed amount is the sender share, which the dataset does not hold;
            // without it, the remaining seven match field by field.
            m.removeAt(3);
            impressas.push_back(QStringList{x.left(Base.rotulo).trimmed()} + m);
        }
        // The total sits in a dataset of its own and is added as the fourth row, in the order the
        // lines are printed.
        std::vector<QStringList> gravadas = linhasDe(*sub);
        gravadas.push_back(linhasDe(*tot).at(0));
        EXPECT_EQ(gravadas, impressas);
    }
    const QStringList zero7(7, "0,00");
    // The sender share has no field there.
    EXPECT_EQ(linhasDe(dm.cdsLFApurIcmsSubEnt),
              (std::vector<QStringList>{{"1.000 DO ESTADO", "1.000,00", "900,00", "162,00", "100,00", "0,00", "40,00", "7,00"},
                                        QStringList{"2.000 DE OUTROS ESTADOS"} + zero7,
                                        QStringList{"3.000 DO EXTERIOR"} + zero7}));
    EXPECT_EQ(linhasDe(dm.cdsLFApurIcmsTotSAI),
              (std::vector<QStringList>{{"TOTAIS", "800,00", "800,00", "96,00", "0,00", "0,00", "0,00", "0,00"}}));

    // The sender-share form: its tax column already holds the share.
    std::unique_ptr<db::Query> e2 = literal({});
    // 96 of tax and 20 of share come in as 116. The base form's row for the same exit held 96, so
    // the two runs can be told apart.
    std::unique_ptr<db::Query> s2 = literal({{"06108", "800", "800", "96", "20", "116"}});
    montar(ComPartilha, e2.get(), s2.get());
    EXPECT_EQ(linhasDe(dm.cdsLFApurIcmsSubSAI),
              (std::vector<QStringList>{QStringList{"5.000 PARA O ESTADO"} + zero7,
                                        {"6.000 PARA OUTROS ESTADOS", "800,00", "800,00", "116,00", "0,00", "0,00", "0,00", "0,00"},
                                        QStringList{"7.000 PARA O EXTERIOR"} + zero7}));
    // The second run had no entries, so the 1.000,00 of the first must be gone and zeros stand in
    // its place.
    EXPECT_EQ(linhasDe(dm.cdsLFApurIcmsTotEnt), (std::vector<QStringList>{QStringList{"TOTAIS"} + zero7}));

    // The GIA form writes none.
    montar(GIA, e.get(), s.get());
    // The rows still there are those of the sender-share run: had the GIA form written its own,
    // the tax would be 96,00 instead of 116,00.
    EXPECT_EQ(dm.cdsLFApurIcmsSubSAI.recordCount(), 3);
    EXPECT_EQ(linhasDe(dm.cdsLFApurIcmsTotSAI)[0].at(3), "116,00");
}

TEST_F(LFApuracaoICMSIPITest, TheGIAFormShowsNoDialogAndNoBalance)
{
    std::unique_ptr<db::Query> e = literal({{"01102", "100", "100", "18"}});
    std::unique_ptr<db::Query> s = literal({{"05102", "100", "100", "18"}});
    // The first option asks for the "Outras Informações" dialog. This form has no balance to put
    // it in and must ignore the option.
    const QStringList l = montar(GIA, e.get(), s.get(), {true});
    driver.verify();
    EXPECT_TRUE(driver.seen().empty());
    EXPECT_EQ(l.size(), 2 * tamanhoSecao(1));
    EXPECT_EQ(l.last(), r());
    // The module may or may not exist after this form; if it does, its datasets have to be empty.
    if (frame::dmRelCTB) {
        for (db::ClientDataSet* ds : {&ctb::test::Aberta(frame::dmRelCTB).cdsLFApurIcmsSubEnt, &ctb::test::Aberta(frame::dmRelCTB).cdsLFApurIcmsTotSAI})
            EXPECT_TRUE(ds->isEmpty());
    }
}

TEST_F(LFApuracaoICMSIPITest, ABrokenStatementGivesTheMessageAndTheLinesBeforeStay)
{
    // The entries are complete, so the failure comes in the middle of the run, after the first
    // section is done.
    std::unique_ptr<db::Query> e = literal({{"01102", "100", "100", "18"}});
    // The exits lack ICMS_ST.
    std::unique_ptr<db::Query> s = test::literal({"CFOP"}, Colunas.mid(0, 9), {{"05102", "1"}});
    // The fixed part of the message; the database's own text follows it and must name the missing
    // column, as checked below.
    driver.expectWarning("Erro: ao gerar Relatório de Apuração.\r");
    EXPECT_THROW(montar(Base, e.get(), s.get()), ctb::Abort);
    driver.verify();
    EXPECT_TRUE(driver.seen().back().shown.text.contains("ICMS_ST", Qt::CaseInsensitive));
    const QStringList l = linhas();
    // The entries whole, the exits up to their header; no balance.
    EXPECT_EQ(l.size(), tamanhoSecao(1) + 7);
    EXPECT_EQ(l.at(tamanhoSecao(1) + 1).trimmed(), "SAÍDAS");
}

// ---- through the window

TEST_F(LFApuracaoICMSIPITest, TheICMSRegisterSearchedAndItsSenderShareForm)
{
    mes();
    pesquisar("Apuração > ICMS");
    EXPECT_EQ(fm().dbgdFISRelatorios->column(0).title().trimmed(), "REGISTRO DE APURAÇÃO DE ICMS");
    const QStringList base = linhas();
    ASSERT_GT(base.size(), 2 * tamanhoSecao(4));
    // Entries 01102, 01403 (marked), 02102, 03102; exits 05102, 06108, 07101.
    const Partes ent = partes(base, 0, 4), sai = partes(base, tamanhoSecao(4), 3);
    QStringList cfops;
    for (const QString& d : ent.detalhes + sai.detalhes)
        cfops << d.mid(15, 10).trimmed();
    // Sorted, so the test checks which CFOPs are printed and not their order; the "*" sorts before
    // the digits.
    cfops.sort();
    EXPECT_EQ(cfops, (QStringList{"*01403", "01102", "02102", "03102", "05102", "06108", "07101"}));
    // The figures against the book lines.
    for (const auto& [p, mov, grupos] : {std::tuple{ent, "E", QStringList{"1", "2", "3"}},
                                         std::tuple{sai, "S", QStringList{"5", "6", "7"}}})
        for (int g = 0; g < 3; ++g) {
            const QStringList m = montantes(p.subtotais[g], 25);
            // Eight amounts in the base form, the first four being value, base, tax and sender
            // share. These are compared with sums taken directly from the book.
            ASSERT_EQ(m.size(), 8);
            EXPECT_EQ(m[0], brl(soma("VALOR_CONTABIL", mov, grupos[g])));
            EXPECT_EQ(m[1], brl(soma("BASE_CALCULO", mov, grupos[g])));
            EXPECT_EQ(m[2], brl(soma("VL_ICMS", mov, grupos[g])));
            EXPECT_EQ(m[3], brl(soma("FMVALORICMSUFREMET", mov, grupos[g])));
        }
    // The entries of the month have no sender share, so their tax alone is the credit.
    const Currency creditos = soma("VL_ICMS", "E", "1") + soma("VL_ICMS", "E", "2") + soma("VL_ICMS", "E", "3");
    const Currency debitos = soma("coalesce(VL_ICMS, 0) + coalesce(FMVALORICMSUFREMET, 0)", "S", "5")
                             + soma("coalesce(VL_ICMS, 0) + coalesce(FMVALORICMSUFREMET, 0)", "S", "6")
                             + soma("coalesce(VL_ICMS, 0) + coalesce(FMVALORICMSUFREMET, 0)", "S", "7");
    // Checked against a fixed number as well, 300 + 96 + 20, so that an error in the summing
    // expression cannot hide on both sides of the later comparison.
    EXPECT_EQ(debitos, Currency::fromDouble(416));
    EXPECT_EQ(saldo(base, "Créditos  Por   Entradas:"), brl(creditos));
    EXPECT_EQ(saldo(base, "Débitos  Por   Saídas:"), brl(debitos));
    // Per group: the tax and the sender share of the group's book lines.
    const QString imposto = QStringLiteral("coalesce(VL_ICMS, 0) + coalesce(FMVALORICMSUFREMET, 0)");
    QStringList esperado;
    for (const char* g : {"1", "2", "3"})
        esperado << QStringLiteral("Entrada %1xxx:%2").arg(g).arg(soma(imposto, "E", g).toDouble());
    // The trace writes plain numbers, not pt-BR amounts, which is why the expected text is built
    // from the double: 96 + 20 is "116".
    for (const char* g : {"5", "6", "7"})
        esperado << QStringLiteral("Saída %1xxx:%2").arg(g).arg(soma(imposto, "S", g).toDouble());
    const QStringList saldoBase = gruposDoSaldo();
    EXPECT_EQ(saldoBase, esperado);
    EXPECT_EQ(saldoBase.at(4), "Saída 6xxx:116");

    // The sender-share box: the other form, the same balance.
    fm().ckSomarICMSUFREM->setChecked(true);
    pesquisar("Apuração > ICMS");
    const QStringList partilha = linhas();
    EXPECT_TRUE(partilha.at(5).contains("IMPOSTO CREDITADO"));
    EXPECT_FALSE(partilha.at(5).contains("ICMS REMETENTE"));
    // 165 is the subtotal width of the sender-share form; the base form's is 175.
    EXPECT_EQ(partes(partilha, tamanhoSecao(4), 3).subtotais[1].size(), 165);
    // Adding the share to the tax column changes the layout only. The balance already counted the
    // share, so adding it twice would show here.
    for (const char* rotulo : {"Créditos  Por   Entradas:", "Débitos  Por   Saídas:", "Saldo Devedor a Recolher do Mês:"})
        EXPECT_EQ(saldo(partilha, rotulo), saldo(base, rotulo)) << rotulo;
    EXPECT_EQ(gruposDoSaldo(), saldoBase);
}

TEST_F(LFApuracaoICMSIPITest, TheIPIAndGIARegistersSearched)
{
    mes();
    pesquisar("Apuração > IPI");
    const QStringList ipi = linhas();
    const Partes sai = partes(ipi, tamanhoSecao(4), 3);
    // The third amount is the tax itself, after value and base. In group 6 it comes from 06108
    // alone.
    EXPECT_EQ(montantes(sai.subtotais[1], 30).at(2), "80,00");
    EXPECT_EQ(saldo(ipi, "Créditos  Por   Entradas:"), "100,00");
    EXPECT_EQ(saldo(ipi, "Débitos  Por   Saídas:"), "80,00");

    pesquisar("Apuração > GIA");
    const QStringList gia = linhas();
    // 20 lines of entries and 19 of exits, with nothing after them.
    EXPECT_EQ(gia.size(), tamanhoSecao(4) + tamanhoSecao(3));
    EXPECT_TRUE(gia.at(5).endsWith(QStringLiteral("AJUSTES/EXCLUÍDAS")));
}

TEST_F(LFApuracaoICMSIPITest, TheICMSRegisterPreviewedAndSavedAsPdfReadsBack)
{
    mes();
    pesquisar("Apuração > ICMS");
    // pdftotext keeps the words and their order; runs of blanks vary.
    const QString texto = textoDoPdf().simplified();
    for (const QString& t :
         {QStringLiteral("REGISTRO DE APURAÇÃO DE ICMS"), QStringLiteral("CODIFICAÇÃO"),
          QStringLiteral("VALORES CONTÁBEIS"), QStringLiteral("OPERAÇÕES COM CRÉDITO DO IMPOSTO"),
          QStringLiteral("IMP. CREDITADO"), QStringLiteral("SUBTOTAIS ENTRADAS"), QStringLiteral("1.000 DO ESTADO"),
          QStringLiteral("Créditos  Por   Entradas:"), QStringLiteral("Débitos  Por   Saídas:")})
        EXPECT_TRUE(texto.contains(t.simplified())) << t.toStdString() << "\n" << texto.toStdString();
    // A subtotal line keeps its columns: the label, then its amounts in order.
    EXPECT_TRUE(texto.contains("1.000 DO ESTADO 1.200,00 1.150,00 207,00 0,00 0,00 0,00 0,00"));
    EXPECT_TRUE(texto.contains("Créditos Por Entradas: 267,00"));
    EXPECT_TRUE(texto.contains("Débitos Por Saídas: 416,00"));
    // The form's widest lines fill the printed line exactly: their last column is on paper.
    int cheias = 0;
    for (const QString& l : linhas())
        if (l.trimmed().size() >= 170 && !l.trimmed().startsWith(u'-')) {
            ++cheias;
            EXPECT_TRUE(texto.contains(l.simplified())) << l.toStdString();
        }
    // Without this, a layout with no line that wide would pass the loop without checking anything.
    EXPECT_GT(cheias, 0);
}

// "&Exportar" of a searched register: the spreadsheet holds the grid's lines
// as they are, so its figures are the screen's, and those are the book lines'.
TEST_F(LFApuracaoICMSIPITest, TheICMSRegisterExportedHoldsTheGridsLinesAndFigures)
{
    mes();
    pesquisar("Apuração > ICMS");
    const QStringList l = linhas();
    ASSERT_GT(l.size(), 2 * tamanhoSecao(4));
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("apuracao.xlsx");
    // The answer to the save dialog has to be set up before the click, because the dialog opens
    // while the click is handled.
    driver.expectSaveFile(arquivo);
    fm().btExportar->click();
    driver.verify();
    const test::XlsxSheet planilha = test::XlsxSheet::read(arquivo);
    // Row 0 of the sheet is the column title, so grid line n - 1 is found in row n.
    ASSERT_EQ(int(planilha.rows.size()), 1 + l.size());
    EXPECT_EQ(planilha.text(0, 0), fm().dbgdFISRelatorios->column(0).title());
    QStringList lidas;
    for (int n = 1; n <= l.size(); ++n) {
        EXPECT_EQ(planilha.text(n, 0), l.at(n - 1)) << n;
        lidas << planilha.text(n, 0);
    }
    const Currency creditos = soma("VL_ICMS", "E", "1") + soma("VL_ICMS", "E", "2") + soma("VL_ICMS", "E", "3");
    // The figures are read from the text that came back from the file, with the same helpers as
    // for the grid, and compared with the book and with the fixed 267,00.
    EXPECT_EQ(saldo(lidas, "Créditos  Por   Entradas:"), brl(creditos));
    EXPECT_EQ(saldo(lidas, "Créditos  Por   Entradas:"), "267,00");
    EXPECT_EQ(montantes(partes(lidas, 0, 4).subtotais[0], 25).at(0), brl(soma("VALOR_CONTABIL", "E", "1")));
}

// The template view previewed twice after one search, the page changed between:
// each preview carries its own page and shows the subtotal and balance rows the
// builder left, though the first preview freed the module that held them.
TEST_F(LFApuracaoICMSIPITest, EveryTemplatePreviewOfOneSearchHasItsPageAndTheBuildersRows)
{
    mes();
    pesquisar("Apuração > ICMS");
    fm().ckVisualizadorFAST->setChecked(true);
    // The second page is the real check: the first preview frees the module, so the rows must be
    // put back without a new search.
    for (const char* pagina : {"005", "012"}) {
        SCOPED_TRACE(pagina);
        fm().edPagina->setText(pagina);
        QString texto;
        int paginaLinhas = 0;
        // The checks run while the preview is open, since the module they read is gone once it
        // closes.
        driver.expectForm(QStringLiteral("fmVisualizadorRelatorio"), [&](ui::Form& f) {
            frame::TdmRelCTB& dm = *frame::dmRelCTB;
            texto = test::tudo(dynamic_cast<report::PreviewWindow&>(f).document());
            dm.quLFApurIcmsENT.first();
            paginaLinhas = dm.quLFApurIcmsENT.fieldByName("PAGINA").asInteger();
            EXPECT_EQ(dm.cdsLFApurIcmsSubEnt.recordCount(), 3);
            EXPECT_GT(dm.cdsLFApurIpiIcmsMensApur.recordCount(), 0);
        });
        fm().btVisualizar->click();
        driver.verify();
        EXPECT_EQ(frame::dmRelCTB, nullptr);
        // The dataset holds the page as a number, 12, while the printed heading keeps the text as
        // typed, "012".
        EXPECT_EQ(paginaLinhas, QString(pagina).toInt());
        EXPECT_TRUE(texto.contains(QStringLiteral("Página : ") + pagina)) << texto.toStdString();
        // The subtotal and balance sections, as the grid has them.
        for (const QString& t : {QStringLiteral("1.000 DO ESTADO"), QStringLiteral("Créditos  Por   Entradas:")})
            EXPECT_TRUE(texto.simplified().contains(t.simplified())) << t.toStdString() << "\n" << texto.toStdString();
    }
}

// A marked CFOP looks its description up with its "*" and finds none; a quote
// in the CFOP text is a value, never part of the statement.
TEST_F(LFApuracaoICMSIPITest, TheDescriptionOfAMarkedOrQuotedCFOP)
{
    std::unique_ptr<db::Query> e = literal({{"*01102", "1"}, {"01''02", "2"}});  // the row helper splices: 01'02
    // The second option turns the description on, which widens the CFOP column from 10 to 20
    // characters.
    const QStringList l = montar(Base, e.get(), nullptr, {false, true});
    const Partes p = partes(l, 0, 2);
    ASSERT_EQ(p.detalhes.size(), 2);
    // Nothing but blanks after the dash: the code and its separator are printed even when no
    // description is found.
    EXPECT_EQ(p.detalhes[0].mid(15, 20), QStringLiteral("*01102 - ").leftJustified(20));
    EXPECT_EQ(p.detalhes[1].mid(15, 20), QStringLiteral("01'02 - ").leftJustified(20));
    EXPECT_EQ(montantes(p.subtotais[0], 25).at(0), "3,00");  // both of group 1
}

TEST_F(LFApuracaoICMSIPITest, TheGIAFormTracesItsRunAndItsFailure)
{
    const QString marca = QStringLiteral("[TfmLFRelatorios64.MontarRelApuracaoICMSGIA]");
    std::unique_ptr<db::Query> e = literal({{"01102", "1"}});
    montar(GIA, e.get(), nullptr);
    // With one query absent, the run still counts as complete and traces its end.
    EXPECT_EQ(traceOf(marca), (QStringList{"***INICIO", "***FIM"}));

    // The exits lack GIAAJUSTES.
    std::unique_ptr<db::Query> s = test::literal({"CFOP"}, Colunas.mid(0, 11), {{"05102", "1"}});
    driver.expectWarning("Erro: ao gerar Relatório de Apuração.\r");
    EXPECT_THROW(montar(GIA, e.get(), s.get()), ctb::Abort);
    driver.verify();
    const QStringList t = traceOf(marca);
    // No "***FIM" after the failure.
    ASSERT_EQ(t.size(), 4) << t.join('\n').toStdString();
    EXPECT_EQ(t.at(2), "***INICIO");
    EXPECT_TRUE(t.at(3).startsWith(" EXCEPTION --> ")) << t.at(3).toStdString();
    EXPECT_TRUE(t.at(3).contains("GIAAJUSTES", Qt::CaseInsensitive));
}

// "Outras Informações" ticked: the dialog (width 65), its lines and totals in the balance.
TEST_F(LFApuracaoICMSIPITest, TheOtherInformationReachesTheBalance)
{
    // The dialog opens inside the builder, so its handler and the answer to the question after it
    // are set up before `montar` is called.
    driver.expectForm(QStringLiteral("fmLFRelatorios64OutrasOpcoes"), [](ui::Form& f) {
        auto& o = dynamic_cast<fiscal_reports::TfmLFRelatorios64OutrasOpcoes&>(f);
        o.cdsOutrasOpcoes.append();
        o.cdsOutrasOpcoes.fieldByName("Mensagem").setValue(QStringLiteral("Crédito presumido"));
        o.cdsOutrasOpcoes.fieldByName("Valor").setValue(Currency(25));
        o.cdsOutrasOpcoes.post();
        o.Close();
    });
    // "Sim" is the answer that has the dialog's lines printed in the balance.
    driver.expectQuestion(QStringLiteral("Deseja Listar as informações no relatório?"), QStringLiteral("Sim"));
    // Filled up to the fourteenth column to reach the IPI base of 100 and its tax of 10; the ICMS
    // columns between stay at zero.
    std::unique_ptr<db::Query> e = literal({{"01102", "100", "100", "0", "0", "0", "0", "0", "0", "0", "0", "0",
                                             "100", "10"}});
    const QStringList l = montar(IPI, e.get(), nullptr, {true});
    driver.verify();
    // The message takes 65 characters and its amount 21, right-aligned.
    EXPECT_TRUE(l.contains(QStringLiteral("Crédito presumido").leftJustified(65) + amt("25,00", 21)));
    EXPECT_EQ(saldo(l, "Créditos  Por   Entradas:"), "10,00");
    // The credits line keeps the 10,00 from the book, and the dialog's 25,00 enters only in the
    // total: 10 + 25 = 35,00.
    EXPECT_EQ(saldo(l, "Total dos Créditos  Por   Entradas:"), "35,00");
}
