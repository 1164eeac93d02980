// The report data module's assessment registers (ICMS, IPI, PIS/COFINS, IR), the
// DIRF information, PIS/COFINS by CST and the ICMS credit adjudication: the
// openers take the callers' statements with their values, the layouts print
// them with the rows the assessment builders leave, read here through the
// preview's page model.
#include "TestDirs.h"
#include "Controls.h"
#include "DataSet.h"
#include "DbError.h"
#include "FrameFixture.h"
#include "Output.h"
#include "Preview.h"
#include "PtBr.h"
#include "Query.h"
#include "TestDatabase.h"
#include "uRelApuracoes.h"
#include "udmRelCTB.h"
#include "ConsultasLivrosFiscais.h"
#include "TextoRelatorio.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <map>

using namespace ctb;
using namespace ctb::db;
using namespace ctb::frame;
using ctb::test::imprimiu;
using ctb::test::tudo;

namespace {

using Campos = std::map<QString, Value>;

// The parse result is dereferenced without a check, so the literal must be a number Scaled
// accepts, written with a decimal point as in "1.65". The registers print the same amount in
// Brazilian form, "1,65".
Value n(const char* s) { return *Scaled::parse(s); }

// What the fiscal-book window writes into the rows of a register.
struct Cabecalho {
    // Bound as plain text by consulta, so the report prints it as written here, after "Período: ".
    QString periodo = "01/03/24 à 31/03/24";
    // The layouts pad it to three digits: 3 prints as "003" and the default as "001".
    int pagina = 1;
    QString livro = "000";
    // "S" prints the nature of operation after the CFOP, as in "02102 - Compra fora do estado";
    // "N" prints the bare code. Entries and exits bind their own value, so the two halves of one
    // register may differ.
    QString impDesc = "S";
};

// The callers' statements, over the book's documents and items as the window's
// loaders read them; the header values and flags bound.
const QString Itens = " from ALFM20IT it join ALFM20NF nf on nf.FMNFCODIGO = it.FMNFCODIGO "
                      "left join AFVC0901 op on op.COD_OP = it.MEITCFOP "
                      "where nf.FMNFINDOPERACAO = :movimento and coalesce(nf.FMNFCANCELADO, 'N') <> 'S' ";
// Opens with a comma so that it can be appended to a select list that already has columns. The
// casts are needed because Firebird cannot infer a type for a bare parameter in a select list.
const QString CabecalhoSql = ", cast(:periodo as varchar(100)) as PERIODO, cast(:livro as varchar(3)) as LIVRO, "
                             "cast(:pagina as integer) as PAGINA";

// Serves both the ICMS and the IPI register, since one row per CFOP carries the columns of both
// taxes. The header columns go into the entries statement alone; an exits statement has no
// :periodo, :livro or :pagina to bind.
QString icmsIpiSql(bool entradas)
{
    // The openers look the columns up by alias, and a missing one fails by name, so an alias
    // changed here must match what the module reads. The left join in Itens keeps an item whose
    // operation is not registered, with a null CFOPDESC.
    return "select it.FMITCFOP as CFOP, sum(it.FMITVALORCONTABIL) as VLR_CONTABIL, sum(it.FMITICMSBASE) as ICMS_BC, "
           "sum(it.FMITICMSVALOR) as ICMS, sum(it.FMITICMSISENTO) as ICMS_SENTO, sum(it.FMITICMSOUTRAS) as "
           "ICMS_OUTROS, sum(it.FMITICMSSTBASE) as ICMS_ST_BC, sum(it.FMITICMSSTVALOR) as ICMS_ST, "
           "sum(it.FMITIPIBASE) as IPI_BC, sum(it.FMITIPIVALOR) as IPI, sum(it.FMITIPIISENTO) as IPI_ISENTO, "
           "sum(it.FMITIPIOUTRAS) as IPI_OUTRAS, sum(it.FMITPISBASE) as PIS_BC, sum(it.FMITPISVALOR) as PIS, "
           "sum(it.FMITCOFINSBASE) as COFINS_BC, sum(it.FMITCOFINSVALOR) as COFINS, max(nf.FMNFCANCELADO) as "
           "CANCELADO, op.DESC_NATUREZA as CFOPDESC, cast(:impdesc as char(1)) as IMPDESCCFOP"
           + (entradas ? CabecalhoSql : QString()) + Itens + "group by it.FMITCFOP, op.DESC_NATUREZA order by 1";
}

// The module rewrites this text when the nature of operation is wanted: it finds "it.fmitcfop as
// CFOP," and puts a concatenation with op.desc_natureza in its place. Keep that fragment's lower
// case and spacing. The grouping already lists op.desc_natureza, so the rewritten select stays
// valid.
QString pisCofinsSql(bool entradas)
{
    // The two rates are grouped rather than summed, so a CFOP with items at two rates gives two
    // rows, each with its own COFINS_ALIQ and PIS_ALIQ.
    return "select it.fmitcfop as CFOP, it.FMITCOFINSALIQUOTA as COFINS_ALIQ, it.FMITPISALIQUOTA as PIS_ALIQ, "
           "sum(it.FMITVALORCONTABIL) as VLR_CONTABIL, sum(it.FMITPISBASE) as PIS_BC, sum(it.FMITPISVALOR) as PIS, "
           "sum(it.FMITCOFINSBASE) as COFINS_BC, sum(it.FMITCOFINSVALOR) as COFINS"
           + (entradas ? CabecalhoSql : QString()) + Itens
           + "group by it.fmitcfop, op.desc_natureza, it.FMITCOFINSALIQUOTA, it.FMITPISALIQUOTA order by 1";
}

// Items with a null or zero IR are dropped, so a CFOP without IR gives no row at all. Grouping by
// position ties the clause to the order of the select list: positions 1 and 2 must remain CFOP and
// rate, and removing either means changing "group by 1, 2" as well.
QString irSql()
{
    // Itens ends inside its where clause with a trailing space, which is why another condition can
    // follow it directly with "and".
    return "select it.FMITCFOP as CFOP, it.FMITIRALIQUOTA as IR_ALIQ, sum(it.FMITVALORCONTABIL) as VLR_CONTABIL, "
           "sum(it.FMITIRBASE) as IR_BC, sum(it.FMITIRVALOR) as IR"
           + CabecalhoSql + Itens + "and coalesce(it.FMITIRVALOR, 0) <> 0 group by 1, 2 order by 1";
}

// dirfTotaisSql turns each "), " in this list into ") + " to get one addition, so the terms must
// be plain sums separated in just that way, with nothing after the last parenthesis.
const QString Retencoes = "sum(it.FMITVALORIRRF), sum(it.FMITVALORINSS), sum(it.FMITCOFINSVALOR), "
                          "sum(it.FMITCSLLVALOR), sum(it.FMITPISVALOR), sum(it.FMITVALORISSQN)";

// One row per document for both directions, since there is no :movimento to bind. Ordering by
// direction first puts the entries ("E") ahead of the exits ("S"), then sorts by number and date.
QString dirfSql()
{
    // TOTALSUBTRAIR adds six sums, and in SQL one null term makes the result null. A withholding
    // that is null in all items of a document would therefore blank its total, so the items of the
    // DIRF case write explicit zeros.
    return "select nf.FMNFINDOPERACAO, nf.MEDOCUMENTO as NRODOCUMENTO, nf.FMNFDATADOCUMENTO as DATADOCUMENTO, "
           "1 as ICONT, nf.FMNFINDOPERACAO as OPERACAO, sum(it.FMITVALORCONTABIL) as VALORCONTABIL, "
           "sum(it.FMITVALORIRRF) as IRRF, sum(it.FMITVALORINSS) as INSS, sum(it.FMITCOFINSVALOR) as COFINS, "
           "sum(it.FMITCSLLVALOR) as CSLL, sum(it.FMITPISVALOR) as PIS, sum(it.FMITVALORISSQN) as ISSQN, "
           "sum(it.FMITVALORIRRF) + sum(it.FMITVALORINSS) + sum(it.FMITCOFINSVALOR) + sum(it.FMITCSLLVALOR) + "
           "sum(it.FMITPISVALOR) + sum(it.FMITVALORISSQN) as TOTALSUBTRAIR, cast(:periodo as varchar(30)) as "
           "sPERIODO, cast(:livro as varchar(20)) as sLIVRO, cast(:pagina as integer) as iPAGINA "
           "from ALFM20IT it join ALFM20NF nf on nf.FMNFCODIGO = it.FMNFCODIGO "
           "group by nf.FMNFINDOPERACAO, nf.MEDOCUMENTO, nf.FMNFDATADOCUMENTO order by 1, 2, 3";
}

// `fim` is appended to the aliases, so "ENT" gives IRRFENT and "SAI" gives IRRFSAI, and the module
// can tell the two results apart. Without a group by the statement returns one row even when
// nothing matches: a count of 0 and null sums. The count is of items, so a document with two items
// adds 2.
QString dirfTotaisSql(const QString& fim)
{
    QStringList somas;
    // Paired by index with `colunas` below: both lists need the same length and order, or a sum
    // would come out under another tax's alias.
    const QStringList nomes = {"VALORCONTABIL", "IRRF", "INSS", "COFINS", "CSLL", "PIS", "ISSQN"};
    const QStringList colunas = {"FMITVALORCONTABIL", "FMITVALORIRRF", "FMITVALORINSS", "FMITCOFINSVALOR",
                                 "FMITCSLLVALOR", "FMITPISVALOR", "FMITVALORISSQN"};
    // For example, index 5 with "ENT" gives "sum(it.FMITPISVALOR) as PISENT".
    for (int i = 0; i < nomes.size(); ++i)
        somas << "sum(it." + colunas[i] + ") as " + nomes[i] + fim;
    // Works on a copy because replace changes the string in place and Retencoes is constant.
    // "sum(a), sum(b)" becomes "sum(a) + sum(b)"; the last sum has no comma after it, so no
    // operator is left hanging before the alias.
    return "select count(it.FMITCODIGO) as DOCUMENTO" + fim + ", " + somas.join(", ") + ", "
           + QString(Retencoes).replace("), ", ") + ") + " as TOTALSUBTRAIR" + fim
           + " from ALFM20IT it join ALFM20NF nf on nf.FMNFCODIGO = it.FMNFCODIGO where nf.FMNFINDOPERACAO = :movimento";
}

// Sorting by the two CST columns before the CFOP brings the lines of one CST together, as the
// register's group sums need. Both directions are included, as there is no :movimento here.
QString cstSql()
{
    return "select it.FMITCSTPIS as CST_PIS, it.FMITCSTCOFINS as CST_COFINS, it.FMITCFOP as CFOP, "
           "sum(it.FMITVALORMERCADORIAS) as TOTAL_ITEM, sum(it.FMITPISBASE) as PIS_BASE, sum(it.FMITCOFINSBASE) as "
           "COFINS_BASE, sum(it.FMITPISVALOR) as PIS_VALOR, sum(it.FMITCOFINSVALOR) as COFINS_VALOR, "
           "cast(:periodo as varchar(32)) as PERIODO, cast(:livro as varchar(10)) as LIVRO, cast(:pagina as integer) "
           "as PAGINA from ALFM20IT it join ALFM20NF nf on nf.FMNFCODIGO = it.FMNFCODIGO group by 1, 2, 3 order by 1, 2, 3";
}

// Every text an object printed, over all pages; a wrapped text whole.
QStringList textos(const report::Document& d, const QString& objeto)
{
    // Items flagged as repeated are kept here, unlike in sequencia, so an object printed again on
    // a later page adds its text again.
    QStringList out;
    for (const auto& p : d.pages)
        for (const auto& it : p.items)
            if (it.name == objeto && it.kind == report::Item::Kind::Text) {
                // `line` counts the lines within one wrapped text: 0 starts a new entry, a higher
                // number continues the last one and is joined to it with a space. Filtering on a
                // single object name keeps the pieces of a text next to each other.
                if (it.line > 0 && !out.isEmpty())
                    out.back() += " " + it.text;
                else
                    out << it.text;
            }
    return out;
}

// The texts of these objects as printed, page after page, a rule as "----".
QStringList sequencia(const report::Document& d, const QStringList& objetos)
{
    // Keeps the order of the page items, which is what lets a case compare the sequence of blocks
    // rather than just their presence. Repeated items are left out, so the expected list needs no
    // second copy of them.
    QStringList out;
    for (const auto& p : d.pages)
        for (const auto& it : p.items)
            if (objetos.contains(it.name) && !it.repeated) {
                // A rule has no text of its own, so a marker stands in its place and its position
                // among the texts can still be compared. A continuation line below is joined to
                // the last entry whatever object that came from, so the listed objects must not
                // interleave within a wrapped text.
                if (it.kind == report::Item::Kind::Line)
                    out << QStringLiteral("----");
                else if (it.line > 0 && !out.isEmpty())
                    out.back() += " " + it.text;
                else
                    out << it.text;
            }
    return out;
}

// Row `linha` of a register across its amount columns `prefixo`0 .. `prefixo`n-1.
QStringList linhaDe(const report::Document& d, const QString& prefixo, const QString& sufixo, int colunas, int linha)
{
    // The column number sits between prefix and suffix: "dbValor" with "Ent" reads dbValor0Ent,
    // dbValor1Ent and so on. `linha` counts from 0 over the whole document, not per page.
    QStringList out;
    for (int i = 0; i < colunas; ++i) {
        const QStringList t = textos(d, prefixo + QString::number(i) + sufixo);
        // A column with too few rows yields a marker instead of an index out of range, so the
        // comparison still lines up and its message shows which column is short.
        out << (linha < t.size() ? t[linha] : QStringLiteral("<nada>"));
    }
    return out;
}

// Gives each case a report module over a test database, and the steps to use it: documento and
// item write the book, consulta binds a caller's statement over it, and mostrar runs an opener and
// returns the pages. linhasDosConstrutores fills the module's in-memory sets separately, because
// the openers print those as they find them and do not derive them from the statements.
class RelApuracoesTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A skip raised in the base returns from the base's SetUp only, and control comes back
        // here. Without this test the inserts would run on a fixture that was never made ready.
        if (IsSkipped())
            return;
        for (const QString& op : test::Operacoes)
            dm->Database1.execute(test::insereOperacao(op));
        // Operation 201 is what ties the out-of-state purchases to the text "Compra fora do
        // estado"; the join uses the item's operation code, not its CFOP.
        dm->Database1.execute(test::insereOperacao("'201', '02102', 'COMPRA FORA', 'Compra fora do estado', 'N'"));
        rel = std::make_unique<TdmRelCTB>();
        // The global borrows the instance; `rel` remains its owner, and cases reach the module
        // through `rel`.
        dmRelCTB = rel.get();
    }
    void TearDown() override
    {
        // The window goes before the module, and both before the base takes down what they were
        // built on. reset does nothing on an empty pointer, so this also holds for cases that made
        // no window.
        janela.reset();
        rel.reset();
        // The fixture never clears the global itself, so this checks that destroying the module
        // does, and that no case leaves a dangling pointer to the next.
        EXPECT_EQ(dmRelCTB, nullptr);
        FrameTest::TearDown();
    }

public:  // the cases' lambdas call these
    // A book document of March 2024 ("E" or "S"); its code.
    qint64 documento(const QString& movimento, const QString& numero, const QDate& data = QDate(2024, 3, 5))
    {
        // Documents and items draw from the same generator, so no document shares a code with an
        // item. RDB$DATABASE has a single row, which makes the select advance the generator once.
        const qint64 codigo = scalar("select gen_id(GEN_FMITCODIGO, 1) from RDB$DATABASE").asInt();
        // The fixed 'N' in FMNFCANCELADO keeps the document inside the filter of Itens. The
        // document date and the movement date share one parameter, and an empty QTime makes both
        // midnight.
        dm->Database1.execute("insert into ALFM20NF (FMNFCODIGO, MEDOCUMENTO, MEEMITENTE, MESERIE, MEOPERACAO, "
                              "MELOCAL, FMNFAPURACAO, FMNFCANCELADO, FMNFINDOPERACAO, FMNFDATADOCUMENTO, "
                              "FMNFDATAMOVIMENTO) values (:c, :n, '00001', '1', :op, '01', 'A', 'N', :m, :d, :d)",
                              {{"c", codigo},
                               {"n", numero},
                               {"op", movimento == "E" ? "101" : "501"},
                               {"m", movimento},
                               {"d", QDateTime(data, QTime())}});
        return codigo;
    }
    // An item of the document: its operation and CFOP, the columns given.
    void item(qint64 nf, const QString& operacao, const QString& cfop, Campos campos = {})
    {
        // `campos` is a copy, so these keys can be added without touching the caller's map. They
        // overwrite entries of the same name, so the arguments win.
        campos["FMNFCODIGO"] = nf;
        campos["MEITCFOP"] = operacao;
        campos["FMITCFOP"] = cfop;
        QStringList nomes, valores;
        Params p;
        // Names, placeholders and parameters are built in the same pass and so stay aligned, in
        // the map's alphabetical order. A column the case does not give is left out of the insert
        // and gets no value from here.
        for (const auto& [k, v] : campos) {
            nomes << k;
            valores << ":" + k;
            p.push_back({k, v});
        }
        dm->Database1.execute("insert into ALFM20IT (FMITCODIGO, " + nomes.join(", ")
                                  + ") values (gen_id(GEN_FMITCODIGO, 1), " + valores.join(", ") + ")",
                              p);
    }

    // Two entry CFOPs and two exit CFOPs with every tax.
    void movimento()
    {
        // The figures follow from the rates: 17% of 1000 is 170, 1.65% is 16.5 and 7.6% is 76. All
        // bases equal the accounting value here, so this row alone could not reveal two swapped
        // columns.
        item(documento("E", "000101"), "101", "01102",
             {{"FMITVALORCONTABIL", n("1000")}, {"FMITICMSBASE", n("1000")}, {"FMITICMSVALOR", n("170")},
              {"FMITIPIBASE", n("1000")}, {"FMITIPIVALOR", n("100")}, {"FMITPISBASE", n("1000")},
              {"FMITPISALIQUOTA", n("1.65")}, {"FMITPISVALOR", n("16.5")}, {"FMITCOFINSBASE", n("1000")},
              {"FMITCOFINSALIQUOTA", n("7.6")}, {"FMITCOFINSVALOR", n("76")}});
        // The row that tells columns apart, since each tax has its own base: ICMS 400 + 60 exempt
        // + 40 other = 500, IPI 450 + 20 + 30 = 500, PIS 1.65% of 480 = 7.92, COFINS 7.6% of 470 =
        // 35.72. The cases read it as row 1, after CFOP 01102.
        item(documento("E", "000102"), "201", "02102",
             {{"FMITVALORCONTABIL", n("500")}, {"FMITICMSBASE", n("400")}, {"FMITICMSVALOR", n("48")},
              {"FMITICMSISENTO", n("60")}, {"FMITICMSOUTRAS", n("40")}, {"FMITICMSSTBASE", n("200")},
              {"FMITICMSSTVALOR", n("36")}, {"FMITIPIBASE", n("450")}, {"FMITIPIVALOR", n("22.5")},
              {"FMITIPIISENTO", n("20")}, {"FMITIPIOUTRAS", n("30")}, {"FMITPISBASE", n("480")},
              {"FMITPISALIQUOTA", n("1.65")}, {"FMITPISVALOR", n("7.92")}, {"FMITCOFINSBASE", n("470")},
              {"FMITCOFINSALIQUOTA", n("7.6")}, {"FMITCOFINSVALOR", n("35.72")}});
        item(documento("S", "000201"), "501", "05102",
             {{"FMITVALORCONTABIL", n("2000")}, {"FMITICMSBASE", n("2000")}, {"FMITICMSVALOR", n("340")},
              {"FMITIPIBASE", n("2000")}, {"FMITIPIVALOR", n("200")}, {"FMITPISBASE", n("2000")},
              {"FMITPISALIQUOTA", n("1.65")}, {"FMITPISVALOR", n("33")}, {"FMITCOFINSBASE", n("2000")},
              {"FMITCOFINSALIQUOTA", n("7.6")}, {"FMITCOFINSVALOR", n("152")}});
        // Gives no IPI columns, so in the exits this CFOP has an accounting value of 800 and IPI
        // sums over nothing. The exits then total 2800 in value but 2000 in IPI base, as the
        // builders' rows below also have it.
        item(documento("S", "000202"), "601", "06102",
             {{"FMITVALORCONTABIL", n("800")}, {"FMITICMSBASE", n("800")}, {"FMITICMSVALOR", n("96")},
              {"FMITPISBASE", n("800")}, {"FMITPISALIQUOTA", n("1.65")}, {"FMITPISVALOR", n("13.2")},
              {"FMITCOFINSBASE", n("800")}, {"FMITCOFINSALIQUOTA", n("7.6")}, {"FMITCOFINSVALOR", n("60.8")}});
    }

    // Binds whichever of the five known parameters the statement really has, so one function
    // serves them all. A statement without :movimento ignores that argument, and a parameter of
    // another name would stay unbound.
    std::unique_ptr<Query> consulta(const QString& sql, const QString& movimento = "E", const Cabecalho& cab = {})
    {
        auto q = std::make_unique<Query>(dm->Database1, "quFast");
        q->setSql(sql);
        for (const QString& p : q->paramNames()) {
            // Matching in lower case makes the case in which the query reports its parameter names
            // irrelevant; the original spelling is still used for setParam.
            const QString k = p.toLower();
            if (k == "movimento")
                q->setParam(p, movimento);
            else if (k == "periodo")
                q->setParam(p, cab.periodo);
            else if (k == "pagina")
                q->setParam(p, cab.pagina);
            else if (k == "livro")
                q->setParam(p, cab.livro);
            else if (k == "impdesc")
                q->setParam(p, cab.impDesc);
        }
        return q;
    }

    // Runs the opener and gives the pages its preview showed.
    report::Document mostrar(const std::function<void()>& abrir)
    {
        // Filled by the handler while abrir() runs, and copied out of the window so that the pages
        // can be read after the preview is gone.
        report::Document doc;
        // The expectation has to be set before the opener runs, because the preview appears inside
        // that call. The cast is to a reference, so a form of another class throws instead of
        // giving empty pages.
        driver.expectForm("fmVisualizadorRelatorio",
                          [&](ui::Form& f) { doc = dynamic_cast<report::PreviewWindow&>(f).document(); });
        abrir();
        return doc;
    }

    // The opener of each tax over its entries and exits statements.
    void abrir(Apuracao imposto, const Query& entradas, const Query& saidas)
    {
        // The openers take entries first and exits second. IR is not among these taxes: its
        // register has a layout and an opener of its own.
        switch (imposto) {
        case Apuracao::Icms: return rel->AbreFrxApurICMS(entradas, saidas);
        case Apuracao::Ipi: return rel->AbreFrxApurIPI(entradas, saidas);
        case Apuracao::PisCofins: return rel->AbreFrxApurPisCofins(entradas, saidas);
        }
    }
    // Builds the two statements and keeps them alive until the opener returns. Of the exits'
    // header only impDesc can have an effect, and only for ICMS and IPI, because the exits
    // statements carry no period, book or page.
    void abrir(Apuracao imposto, const Cabecalho& entradas = {}, const Cabecalho& saidas = {})
    {
        // PIS/COFINS needs its own statement because it is broken down by rate; ICMS and IPI share
        // the other one.
        const bool pis = imposto == Apuracao::PisCofins;
        auto e = consulta(pis ? pisCofinsSql(true) : icmsIpiSql(true), "E", entradas);
        auto s = consulta(pis ? pisCofinsSql(false) : icmsIpiSql(false), "S", saidas);
        abrir(imposto, *e, *s);
    }
    report::Document apuracao(Apuracao imposto, const Cabecalho& entradas = {}, const Cabecalho& saidas = {})
    {
        return mostrar([&] { abrir(imposto, entradas, saidas); });
    }

    // Fills a row by field position: the text goes into field 0 and the amounts into the fields
    // after it. The order of `valores` must follow the set's field order, and fields past the end
    // of the list are left unset.
    static void linha(ClientDataSet& cds, const QString& texto, std::vector<const char*> valores = {})
    {
        cds.append();
        cds.fields()[0]->setValue(texto);
        // Shifted by one, because field 0 already holds the text.
        for (std::size_t i = 0; i < valores.size(); ++i)
            cds.fields()[int(i) + 1]->setValue(n(valores[i]));
        cds.post();
    }

    // The rows the assessment builders leave in the module: each set with texts
    // of its own, so a register shows which sets it prints.
    void linhasDosConstrutores()
    {
        // ICMS rows carry seven amounts in the order of the printed columns: accounting value,
        // base, tax, exempt, other, ST base, ST. They are typed to agree with movimento(), 1000 +
        // 500 = 1500 and 170 + 48 = 218, but nothing recomputes them, so a change in one place
        // needs the same change in the other.
        linha(rel->cdsLFApurIcmsSubEnt, "1 DO ESTADO", {"1000", "1000", "170", "0", "0", "0", "0"});
        linha(rel->cdsLFApurIcmsSubEnt, "2 OUT ESTADOS", {"500", "400", "48", "60", "40", "200", "36"});
        linha(rel->cdsLFApurIcmsTotEnt, "TOTAIS", {"1500", "1400", "218", "60", "40", "200", "36"});
        linha(rel->cdsLFApurIcmsSubSAI, "5 PARA O ESTADO", {"2000", "2000", "340", "0", "0", "0", "0"});
        linha(rel->cdsLFApurIcmsSubSAI, "6 OUT ESTADOS", {"800", "800", "96", "0", "0", "0", "0"});
        linha(rel->cdsLFApurIcmsTotSAI, "TOTAIS", {"2800", "2800", "436", "0", "0", "0", "0"});
        // IPI rows stop at five amounts, with no ST. The texts end in "IPI", so that finding one
        // in another register shows that the wrong set was printed.
        linha(rel->cdsLFApurIpiSubEnt, "1 DO ESTADO IPI", {"1000", "1000", "100", "0", "0"});
        linha(rel->cdsLFApurIpiTotEnt, "TOTAIS IPI", {"1500", "1450", "122.5", "20", "30"});
        linha(rel->cdsLFApurIpiSubSai, "5 PARA O ESTADO IPI", {"2000", "2000", "200", "0", "0"});
        linha(rel->cdsLFApurIpiTotSai, "TOTAIS SAÍDAS IPI", {"2800", "2000", "200", "0", "0"});
        // The five PIS/COFINS amounts are accounting value, PIS base, COFINS base, PIS and COFINS.
        // There is no place for the rates, which have no meaningful sum.
        linha(rel->cdsLFApurPisCofinsSubEnt, "1 DO ESTADO PIS", {"1000", "1000", "1000", "16.5", "76"});
        linha(rel->cdsLFApurPisCofinsTotEnt, "TOTAIS PIS", {"1500", "1480", "1470", "24.42", "111.72"});
        linha(rel->cdsLFApurPisCofinsSubSAI, "5 PARA O ESTADO PIS", {"2000", "2000", "2000", "33", "152"});
        linha(rel->cdsLFApurPisCofinsTotSAI, "TOTAIS SAÍDAS PIS", {"2800", "2800", "2800", "46.2", "212.8"});
        // Messages arrive as finished lines, amounts and padding included, and print as they are.
        // The inner spaces count when the cases compare whole lines. The figures agree: credits
        // 218,00 against debits 436,00 leave 218,00 to pay.
        linha(rel->cdsLFApurIpiIcmsMensCred, "Créditos  Por   Entradas:                 218,00");
        linha(rel->cdsLFApurIpiIcmsMensCred, "Total dos Créditos:                       218,00");
        linha(rel->cdsLFApurIpiIcmsMensDeb, "Débitos   Por   Saídas:                   436,00");
        linha(rel->cdsLFApurIpiIcmsMensApur, "Saldo Devedor:                            218,00");
        // The credit, debit, balance and carried-forward sets are shared by ICMS and IPI, so these
        // same lines appear in both registers.
        linha(rel->cdsLFApurIpiIcmsSaldosTransp, "SALDOS A TRANSPORTAR PARA O SPED");
        linha(rel->cdsLFApurIpiIcmsSaldosTransp, "03/2024 ICMS                               0,00");
        // Unlike the shared messages, the differences have one set per tax, so each register must
        // show its own line and not the other's.
        linha(rel->cdsLFApurIcmsMensDIF, "Diferença ICMS: saldo gravado 10,00 e do registro 0,00");
        linha(rel->cdsLFApurIpiMensDIF, "Diferença IPI: saldo gravado 5,00 e do registro 0,00");
        // PIS/COFINS has message sets of its own: 46,20 of debits less 24,42 of credits leaves
        // 21,78 to pay.
        linha(rel->cdsLFApurPisCofinsMensCred, "Créditos PIS:                              24,42");
        linha(rel->cdsLFApurPisCofinsMensDeb, "Débitos PIS:                               46,20");
        linha(rel->cdsLFApurPisCofinsMensApur, "PIS a Recolher:                            21,78");
    }

    // The fiscal-book report window with its option list, "Descrição da Natureza" as given.
    void janelaRelatorios(bool descricaoNatureza)
    {
        // Stands in for the real window with no more than the module needs to find: the form, a
        // list named "cklsOpcoesRel" and the item's caption. A change to either name here breaks
        // the lookup.
        janela = std::make_unique<ui::Form>("fmLFRelatorios64");
        auto* opcoes = new ui::CheckListBox("cklsOpcoesRel", janela.get());
        // The other option gets the opposite tick, so code that read the wrong item, or just asked
        // whether something is ticked, would give the wrong answer in both states.
        opcoes->addItem("Outras Informações", !descricaoNatureza);
        opcoes->addItem("Descrição da Natureza", descricaoNatureza);
        // The global borrows the form and `janela` owns it, so the form must stay alive while an
        // opener may look at the global.
        fmLFRelatorios64 = janela.get();
    }

    std::unique_ptr<TdmRelCTB> rel;
    // Empty unless a case calls janelaRelatorios, which is how most cases run with no report
    // window open.
    std::unique_ptr<ui::Form> janela;
};

}  // namespace

// Drives the fullest register end to end: header, columns, amounts, the order of blocks and the
// trace. Entries and exits get different headers so that values taken from the wrong statement
// show up.
TEST_F(RelApuracoesTest, TheIcmsRegisterPrintsItsBlocksInOrder)
{
    movimento();
    linhasDosConstrutores();
    Cabecalho entradas;
    entradas.pagina = 3;
    Cabecalho saidas;
    // Only the flag differs from the defaults, so entries with descriptions and exits without them
    // prove that each half obeys its own statement.
    saidas.impDesc = "N";
    const report::Document d = apuracao(Apuracao::Icms, entradas, saidas);

    // Stops the case here if nothing was printed, since the next lines index the first page.
    ASSERT_GE(d.pageCount(), 1);
    EXPECT_EQ(d.pages[0].textsOf("lbTitulo"), QStringList{"REGISTRO DE APURAÇÃO DE ICMS"});
    EXPECT_EQ(d.pages[0].textsOf("lbPeriodo"), QStringList{"Período: 01/03/24 à 31/03/24"});
    EXPECT_EQ(d.pages[0].textsOf("lbLivro"), QStringList{"Livro  : 000"});
    EXPECT_EQ(d.pages[0].textsOf("lbPagina"), QStringList{"Página : 003"});

    // The entries ask for the CFOP's description, the exits do not.
    EXPECT_EQ(textos(d, "dbCfopEnt"),
              (QStringList{"01102 - Compra para comercialização", "02102 - Compra fora do estado"}));
    // Bare codes although CFOPDESC is filled for these rows: the flag decides, not the presence of
    // a description.
    EXPECT_EQ(textos(d, "dbCfopSai"), (QStringList{"05102", "06102"}));
    // Row 1 is CFOP 02102, whose seven amounts are not all alike, so a shifted column would show.
    EXPECT_EQ(linhaDe(d, "dbValor", "Ent", 7, 1),
              (QStringList{"500,00", "400,00", "48,00", "60,00", "40,00", "200,00", "36,00"}));
    EXPECT_EQ(linhaDe(d, "dbValor", "Sai", 7, 0),
              (QStringList{"2.000,00", "2.000,00", "340,00", "0,00", "0,00", "0,00", "0,00"}));
    // The subtotal rows come from the builders' set, not from the statement; they match the row
    // above because both were given the same figures.
    EXPECT_EQ(linhaDe(d, "dbSoma", "SubEnt", 7, 1),
              (QStringList{"500,00", "400,00", "48,00", "60,00", "40,00", "200,00", "36,00"}));
    EXPECT_EQ(linhaDe(d, "dbSoma", "TotSai", 7, 0),
              (QStringList{"2.800,00", "2.800,00", "436,00", "0,00", "0,00", "0,00", "0,00"}));
    EXPECT_EQ(linhaDe(d, "lbColuna", "", 7, 0),
              (QStringList{"CONTÁBEIS", "BASE CÁLC.", "IMPOSTO CRED.", "ISENT.NÃO TRIB.", "OUTRAS", "BASE ST",
                           "ICMS ST"}));
    EXPECT_TRUE(d.pages[0].findText("CODIF."));
    EXPECT_TRUE(d.pages[0].findText("COM CRÉDITO DO IMPOSTO"));
    EXPECT_TRUE(d.pages[0].findText("SEM CRÉDITO DO IMPOSTO"));

    // Everything in the register's order: entries, their subtotals and total,
    // exits likewise, the balance section, then between rules the balances
    // carried and the differences.
    const QStringList ordem = sequencia(d, {"lbBloco", "dbCfopEnt", "dbDescricaoSubEnt", "dbDescricaoTotEnt",
                                             "dbCfopSai", "dbDescricaoSubSai", "dbDescricaoTotSai", "dbCredito",
                                             "dbDebito", "dbSaldo", "lnSeparador", "dbTransporte", "dbDiferenca"});
    // The two "TOTAIS" lines carry the same text, and only their position after each group of
    // subtotals tells entries from exits. The rules frame the carried balances, one before them
    // and one before the difference.
    EXPECT_EQ(ordem, (QStringList{"ENTRADAS",
                                  "01102 - Compra para comercialização",
                                  "02102 - Compra fora do estado",
                                  "SUBTOTAIS ENTRADAS",
                                  "1 DO ESTADO",
                                  "2 OUT ESTADOS",
                                  "TOTAIS",
                                  "SAÍDAS",
                                  "05102",
                                  "06102",
                                  "SUBTOTAIS SAÍDAS",
                                  "5 PARA O ESTADO",
                                  "6 OUT ESTADOS",
                                  "TOTAIS",
                                  "CRÉDITOS DO IMPOSTO",
                                  "Créditos  Por   Entradas:                 218,00",
                                  "Total dos Créditos:                       218,00",
                                  "DÉBITOS DO IMPOSTO",
                                  "Débitos   Por   Saídas:                   436,00",
                                  "APURAÇÃO DOS SALDOS",
                                  "Saldo Devedor:                            218,00",
                                  "----",
                                  "SALDOS A TRANSPORTAR PARA O SPED",
                                  "03/2024 ICMS                               0,00",
                                  "----",
                                  "Diferença ICMS: saldo gravado 10,00 e do registro 0,00"}))
        << ordem.join(" | ").toStdString();

    // The openers trace their statements with the values bound.
    const QStringList abertura = traceOf("[quLFApurIcmsENTOpen]");
    // The index below needs this to be fatal. Of the three lines traced per opening, the second
    // holds the period with its value in place of the parameter.
    ASSERT_EQ(abertura.size(), 3);
    EXPECT_TRUE(abertura[1].contains("'01/03/24 à 31/03/24'")) << abertura[1].toStdString();
    EXPECT_EQ(traceOf("[quLFApurIcmsSAIOpen]").size(), 3);
}

// Runs the two other taxes over the same data and the same filled module, checking both what each
// register takes from the sets and what it must leave alone.
TEST_F(RelApuracoesTest, IpiAndPisCofinsPrintTheirOwnColumnsAndSets)
{
    struct Caso {
        Apuracao imposto;
        QString titulo;
        // `entrada` is the row of CFOP 02102 and `subtotal` the entries' total row. The latter may
        // be shorter than `colunas`: PIS/COFINS has seven headings and five totals, so an object
        // dbSoma5TotEnt must not print.
        QStringList colunas, entrada, subtotal;
        // IPI shows the description because its statement binds the flag as "S". PIS/COFINS has no
        // such flag and shows the bare code while no report window is open.
        QString cfop;
        QStringList seus, alheios;  // texts of the builders' sets it prints, and of those it does not
    };
    const std::vector<Caso> casos = {
        {Apuracao::Ipi,
         "REGISTRO DE APURAÇÃO DE IPI",
         {"CONTÁBEIS", "BASE DE CÁLCULO", "IMPOSTO CREDITADO", "ISENTAS NÃO TRIB.", "OUTRAS"},
         {"500,00", "450,00", "22,50", "20,00", "30,00"},
         {"1.500,00", "1.450,00", "122,50", "20,00", "30,00"},
         "02102 - Compra fora do estado",
         {"TOTAIS IPI", "5 PARA O ESTADO IPI", "Créditos  Por   Entradas:                 218,00",
          "SALDOS A TRANSPORTAR PARA O SPED", "Diferença IPI: saldo gravado 5,00 e do registro 0,00"},
         {"1 DO ESTADO PIS", "2 OUT ESTADOS", "Créditos PIS:                              24,42",
          "Diferença ICMS: saldo gravado 10,00 e do registro 0,00"}},
        {Apuracao::PisCofins,
         "REGISTRO DE APURAÇÃO DE PIS/COFINS",
         {"VALORES CONTÁB.", "BASE PIS", "BASE COFINS", "VALOR PIS", "VALOR COFINS", "ALQ PIS", "ALQ COFINS"},
         {"500,00", "480,00", "470,00", "7,92", "35,72", "1,65", "7,60"},
         {"1.500,00", "1.480,00", "1.470,00", "24,42", "111,72"},
         "02102",
         {"TOTAIS PIS", "5 PARA O ESTADO PIS", "Créditos PIS:                              24,42",
          "Débitos PIS:                               46,20", "PIS a Recolher:                            21,78"},
         {"1 DO ESTADO IPI", "Créditos  Por   Entradas:                 218,00", "SALDOS A TRANSPORTAR PARA O SPED",
          "Diferença IPI: saldo gravado 5,00 e do registro 0,00"}},
    };
    movimento();
    // One filling serves both rounds, so an opener that emptied or changed the builders' sets
    // would break the second one.
    linhasDosConstrutores();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.titulo.toStdString());
        const report::Document d = apuracao(c.imposto);
        EXPECT_EQ(d.pages[0].textsOf("lbTitulo"), QStringList{c.titulo});
        EXPECT_EQ(linhaDe(d, "lbColuna", "", int(c.colunas.size()), 0), c.colunas);
        // value(1) gives an empty text when there is no second row, so a short register fails the
        // comparison instead of going out of range.
        EXPECT_EQ(textos(d, "dbCfopEnt").value(1), c.cfop);
        EXPECT_EQ(linhaDe(d, "dbValor", "Ent", int(c.entrada.size()), 1), c.entrada);
        EXPECT_EQ(linhaDe(d, "dbSoma", "TotEnt", int(c.subtotal.size()), 0), c.subtotal);
        // The rates are not totalled.
        EXPECT_TRUE(textos(d, QString("dbSoma%1TotEnt").arg(c.subtotal.size())).isEmpty());
        // Searching the whole document's text lets `alheios` catch a foreign set wherever it might
        // have been printed.
        const QString texto = tudo(d);
        for (const QString& t : c.seus)
            EXPECT_TRUE(texto.contains(t)) << t.toStdString();
        for (const QString& t : c.alheios)
            EXPECT_FALSE(texto.contains(t)) << t.toStdString();
        // IPI carries the balances and the differences between rules; PIS/COFINS has neither.
        EXPECT_EQ(imprimiu(d, "bdSeparadorTransporte"), c.imposto == Apuracao::Ipi);
        EXPECT_EQ(imprimiu(d, "bdSeparadorDiferencas"), c.imposto == Apuracao::Ipi);
    }
}

// The nature of operation is added to the statement itself, not to the layout, so the case checks
// both the SQL the module ends up with and the CFOPs printed.
TEST_F(RelApuracoesTest, PisCofinsCarriesTheNatureOfOperationOnlyWhenTheWindowTicksIt)
{
    struct Caso {
        const char* nome;
        // "No window" and "unticked" are separate states with the same result: the opener has to
        // cope with a missing window as well as with an option that is off.
        int janela;  // 0 none, 1 unticked, 2 ticked
        QStringList cfops;
    };
    const std::vector<Caso> casos = {
        {"no window", 0, {"05102", "06102"}},
        {"unticked", 1, {"05102", "06102"}},
        {"ticked", 2, {"05102 - Venda de mercadoria", "06102 - Venda fora do estado"}},
    };
    movimento();
    // The exact texts before and after the change, spaces included. One and only one of them may
    // be present, so a rewrite that missed its target is noticed.
    const QString de = "it.fmitcfop as CFOP,", para = "it.fmitcfop||' - '||op.desc_natureza as CFOP,";
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Drops the window of the previous round first; for state 0 nothing replaces it.
        janela.reset();
        if (c.janela)
            janelaRelatorios(c.janela == 2);
        const report::Document d = apuracao(Apuracao::PisCofins);
        // Looks at the module's own queries after opening, as the change must reach entries and
        // exits alike.
        for (const Query* q : {&rel->quLFApurPisCofins, &rel->quLFApurPisCofinsSAI}) {
            EXPECT_EQ(q->sql().contains(para), c.janela == 2) << q->name().toStdString();
            EXPECT_EQ(q->sql().contains(de), c.janela != 2) << q->name().toStdString();
        }
        EXPECT_EQ(textos(d, "dbCfopSai"), c.cfops);
        // The statements keep their values after the change.
        EXPECT_EQ(rel->quLFApurPisCofinsSAI.param("movimento").asString(), "S");
    }
}

// Checks the grouping by CFOP and rate, the grand totals, and that the second statement handed to
// the opener is not run.
TEST_F(RelApuracoesTest, TheIrRegisterPrintsTheIrStatementWithItsTotals)
{
    const qint64 nf = documento("E", "000301");
    // The two items of this document share CFOP and rate and so print as one row: 1000 + 200.10 =
    // 1200.10 in value and 15 + 3.01 = 18.01 in IR.
    item(nf, "101", "01102",
         {{"FMITVALORCONTABIL", n("1000")}, {"FMITIRBASE", n("1000")}, {"FMITIRALIQUOTA", n("1.5")},
          {"FMITIRVALOR", n("15")}});
    item(nf, "101", "01102",
         {{"FMITVALORCONTABIL", n("200.10")}, {"FMITIRBASE", n("200.10")}, {"FMITIRALIQUOTA", n("1.5")},
          {"FMITIRVALOR", n("3.01")}});
    item(documento("E", "000302"), "201", "02102",
         {{"FMITVALORCONTABIL", n("333.33")}, {"FMITIRBASE", n("333.33")}, {"FMITIRALIQUOTA", n("4.8")},
          {"FMITIRVALOR", n("16")}});
    // Another tax's figures left in the module are not the IR's.
    linhasDosConstrutores();
    Cabecalho cab;
    cab.pagina = 9;
    auto q = consulta(irSql(), "E", cab);
    // Names a table that does not exist, so opening this query would raise an error. The case
    // passing shows that the IR opener leaves its second argument unread.
    Query naoLida(dm->Database1, "quNaoLida");
    naoLida.setSql("select * from TABELA_QUE_NAO_EXISTE");
    const report::Document d = mostrar([&] { rel->AbreFrxApurIR(*q, naoLida); });

    EXPECT_EQ(d.pages[0].textsOf("lbTitulo"), QStringList{"REGISTRO DE APURAÇÃO DE IR"});
    EXPECT_EQ(d.pages[0].textsOf("lbPagina"), QStringList{"Página : 009"});
    EXPECT_EQ(linhaDe(d, "lbColuna", "", 4, 0), (QStringList{"VALORES CONTÁBEIS", "BASE IR", "ALQ IR", "VALOR IR"}));
    EXPECT_EQ(textos(d, "dbCfop"), (QStringList{"01102", "02102"}));
    EXPECT_EQ(linhaDe(d, "dbValor", "", 4, 0), (QStringList{"1.200,10", "1.200,10", "1,50", "18,01"}));
    EXPECT_EQ(linhaDe(d, "dbValor", "", 4, 1), (QStringList{"333,33", "333,33", "4,80", "16,00"}));
    EXPECT_EQ(textos(d, "lbTotais"), QStringList{"TOTAIS"});
    // 1200.10 + 333.33 = 1533.43, and the IR below is 18.01 + 16 = 34.01.
    EXPECT_EQ(textos(d, "dbTotal0"), QStringList{"1.533,43"});
    EXPECT_EQ(textos(d, "dbTotal1"), QStringList{"1.533,43"});
    // Column 2 is the rate, which has a value on the rows but no object in the totals line.
    EXPECT_EQ(textos(d, "dbTotal2"), QStringList{});
    EXPECT_EQ(textos(d, "dbTotal3"), QStringList{"34,01"});
    const QString texto = tudo(d);
    // The list includes the "ENTRADAS" heading, because this register has a single block and no
    // split into entries and exits.
    for (const char* alheio : {"TOTAIS PIS", "Créditos PIS", "Créditos  Por", "ENTRADAS"})
        EXPECT_FALSE(texto.contains(alheio)) << alheio;
    EXPECT_EQ(rel->quLFApurIR.sql(), q->sql());
    // Unlike the ICMS openers, this one writes no trace of its statement.
    EXPECT_TRUE(traceOf("[quLFApurIROpen]").isEmpty());
}

// Two entry documents, one of them with two items, and one exit show the three levels apart: item,
// document and direction.
TEST_F(RelApuracoesTest, TheDirfPrintsItsDocumentsAndTheTotalsOfEachDirection)
{
    const qint64 e1 = documento("E", "000401", QDate(2024, 3, 4));
    // The first item withholds 15 + 110 + 30 + 10 + 6.5 + 50 = 221.50 and the second 1.5 + 3 + 1 +
    // 0.65 = 6.15, so the document's line shows 227,65.
    item(e1, "101", "01102",
         {{"FMITVALORCONTABIL", n("1000")}, {"FMITVALORIRRF", n("15")}, {"FMITVALORINSS", n("110")},
          {"FMITCOFINSVALOR", n("30")}, {"FMITCSLLVALOR", n("10")}, {"FMITPISVALOR", n("6.5")},
          {"FMITVALORISSQN", n("50")}});
    item(e1, "101", "01102",
         {{"FMITVALORCONTABIL", n("100")}, {"FMITVALORIRRF", n("1.5")}, {"FMITVALORINSS", n("0")},
          {"FMITCOFINSVALOR", n("3")}, {"FMITCSLLVALOR", n("1")}, {"FMITPISVALOR", n("0.65")},
          {"FMITVALORISSQN", n("0")}});
    item(documento("E", "000402", QDate(2024, 3, 11)), "101", "01102",
         {{"FMITVALORCONTABIL", n("200")}, {"FMITVALORIRRF", n("3")}, {"FMITVALORINSS", n("0")},
          {"FMITCOFINSVALOR", n("0")}, {"FMITCSLLVALOR", n("0")}, {"FMITPISVALOR", n("0")},
          {"FMITVALORISSQN", n("0")}});
    item(documento("S", "000403", QDate(2024, 3, 20)), "501", "05102",
         {{"FMITVALORCONTABIL", n("5000")}, {"FMITVALORIRRF", n("75")}, {"FMITVALORINSS", n("0")},
          {"FMITCOFINSVALOR", n("150")}, {"FMITCSLLVALOR", n("50")}, {"FMITPISVALOR", n("32.5")},
          {"FMITVALORISSQN", n("0")}});
    Cabecalho cab;
    cab.periodo = "01/03/24 à 31/03/24";
    cab.livro = "12";
    cab.pagina = 5;
    // The detail statement has no :movimento, so the direction passed here is never bound; the
    // header values are, which is why `cab` goes to this query and not to the totals.
    auto detalhe = consulta(dirfSql(), "", cab);
    auto entradas = consulta(dirfTotaisSql("ENT"), "E");
    auto saidas = consulta(dirfTotaisSql("SAI"), "S");
    const report::Document d = mostrar([&] { rel->AbreFrCPLF_DIRF(*detalhe, *entradas, *saidas); });

    EXPECT_EQ(d.pages[0].textsOf("lbTitulo"), QStringList{"INFORMAÇÕES PARA DIRF - Impostos a Subtrair"});
    EXPECT_EQ(d.pages[0].textsOf("lbPeriodo"), QStringList{"Período: 01/03/24 à 31/03/24"});
    EXPECT_EQ(d.pages[0].textsOf("lbLivro"), QStringList{"Livro  : 12"});
    EXPECT_EQ(d.pages[0].textsOf("lbPagina"), QStringList{"Página : 005"});
    EXPECT_EQ(textos(d, "dbNRODOCUMENTO"), (QStringList{"000401", "000402", "000403"}));
    EXPECT_EQ(textos(d, "dbDATADOCUMENTO"), (QStringList{"04/03/24", "11/03/24", "20/03/24"}));
    EXPECT_EQ(textos(d, "dbOPERACAO"), (QStringList{"E", "E", "S"}));
    EXPECT_EQ(textos(d, "dbTOTALSUBTRAIR"), (QStringList{"227,65", "3,00", "307,50"}));
    EXPECT_EQ(textos(d, "dbIRRF"), (QStringList{"16,50", "3,00", "75,00"}));

    // The two blocks of totals, each under its heading, in order.
    const QStringList blocos = sequencia(d, {"lbTotais", "lbTotal0", "dbTotal0", "lbTotal1", "dbTotal1", "lbTotal8",
                                             "dbTotal8"});
    // The entries show 3 because items are counted: two of document 000401 and one of 000402.
    // Their total is 227.65 + 3 = 230.65.
    EXPECT_EQ(blocos, (QStringList{"Totais Entradas", "Documentos: ", "3", "Valor Contábil: ", "1.300,00",
                                   "Total a Subtrair: ", "230,65", "Totais Saídas", "Documentos: ", "1",
                                   "Valor Contábil: ", "5.000,00", "Total a Subtrair: ", "307,50"}))
        << blocos.join(" | ").toStdString();
    const QStringList rotulos = sequencia(d, {"lbTotal2", "lbTotal3", "lbTotal4", "lbTotal5", "lbTotal6", "lbTotal7"});
    // The labels are printed once per direction, so the list holds twelve; the first six are the
    // entries' block.
    EXPECT_EQ(rotulos.mid(0, 6), (QStringList{"Total IRRF: ", "Total INSS: ", "Total COFINS: ", "Total CSLL: ",
                                              "Total PIS: ", "Total ISSQN: "}));
    // Six amounts for the entries and then six for the exits, in label order; the IRRF of the
    // entries, for instance, is 15 + 1.5 + 3 = 19.50.
    EXPECT_EQ(sequencia(d, {"dbTotal2", "dbTotal3", "dbTotal4", "dbTotal5", "dbTotal6", "dbTotal7"}),
              (QStringList{"19,50", "110,00", "33,00", "11,00", "7,15", "50,00", "75,00", "0,00", "150,00", "50,00",
                           "32,50", "0,00"}));
}

// Checks that items merge by CST and CFOP and that the sums restart with each CST.
TEST_F(RelApuracoesTest, PisCofinsByCstGroupsTheLinesWithTheSumsOfEachGroup)
{
    struct Linha {
        const char *cst, *cfop, *valor, *pis;
    };
    // The first two items share CST and CFOP and must merge into one line of 150.05. CST 73 has a
    // zero tax, so its group must still print a sum of 0,00.
    const std::vector<Linha> itens = {{"01", "05102", "100", "1.65"},  {"01", "05102", "50.05", "0.83"},
                                      {"01", "06102", "200", "3.30"},  {"50", "01102", "300", "4.95"},
                                      {"50", "02102", "0.10", "0.01"}, {"73", "05102", "10", "0"}};
    const qint64 nf = documento("S", "000501");
    // One exit document is enough, as the statement reads the item's own FMITCFOP and not the
    // operation's. CST, base and amount are the same for PIS and COFINS, so both expected sums
    // come from one set of figures.
    for (const Linha& l : itens)
        item(nf, "501", l.cfop,
             {{"FMITCSTPIS", l.cst}, {"FMITCSTCOFINS", l.cst}, {"FMITVALORMERCADORIAS", n(l.valor)},
              {"FMITPISBASE", n(l.valor)}, {"FMITCOFINSBASE", n(l.valor)}, {"FMITPISVALOR", n(l.pis)},
              {"FMITCOFINSVALOR", n(l.pis)}});
    auto q = consulta(cstSql());
    const report::Document d = mostrar([&] { rel->AbreFrLFConsPisCofinsPorCST(*q); });

    EXPECT_EQ(d.pages[0].textsOf("lbTitulo"),
              QStringList{"REGISTRO DE CONSOLIDAÇÃO DAS OPERAÇÕES DE PIS/COFINS POR CST"});
    EXPECT_EQ(linhaDe(d, "lbColuna", "", 7, 0),
              (QStringList{"CST", "CFOP", "Vlr. Total  Item", "Base PIS", "Base COFINS", "Valor PIS", "Valor COFINS"}));
    // Lines by CST and CFOP, each group's sums after its lines.
    const QStringList ordem =
        sequencia(d, {"dbCST_PIS", "dbCFOP", "dbTOTAL_ITEM", "dbSomaTOTAL_ITEM", "dbSomaPIS_VALOR"});
    // Each line gives its CST, CFOP and value, and each group closes with two sums: for CST 01,
    // 150.05 + 200 = 350.05 and 1.65 + 0.83 + 3.30 = 5.78. The sums then start again from zero for
    // CST 50.
    EXPECT_EQ(ordem, (QStringList{"01", "05102", "150,05", "01", "06102", "200,00", "350,05", "5,78",
                                  "50", "01102", "300,00", "50", "02102", "0,10", "300,10", "4,96",
                                  "73", "05102", "10,00", "10,00", "0,00"}))
        << ordem.join(" | ").toStdString();
    EXPECT_EQ(textos(d, "dbSomaCOFINS_BASE"), (QStringList{"350,05", "300,10", "10,00"}));
    EXPECT_EQ(textos(d, "dbSomaCOFINS_VALOR"), (QStringList{"5,78", "4,96", "0,00"}));
}

// This report reads no statement: its rows are put straight into the module's set, and the opener
// takes no argument.
TEST_F(RelApuracoesTest, TheAdjudicationCountsTheSalesAndSumsTheStPaid)
{
    struct Venda {
        const char *produto, *nota, *cliente, *quantidade, *st;
    };
    // Product 00000000001 is sold twice on purpose of the count: three rows, two products and 13.5
    // units would give different answers, and the report says 3.
    const std::vector<Venda> vendas = {{"00000000001", "000601", "Supermercado Vale Verde Ltda", "10", "12.35"},
                                       {"00000000002", "000602", "Mercado Bom Preço Ltda", "2.5", "0.10"},
                                       {"00000000001", "000603", "Supermercado Vale Verde Ltda", "1", "7.77"}};
    ClientDataSet& cds = rel->cdsLFAdjCredICMS;
    for (const Venda& v : vendas) {
        cds.append();
        cds.fieldByName("PRODUTO").setValue(v.produto);
        cds.fieldByName("DESCRICAO").setValue("Arroz tipo 1 pacote 5 kg");
        cds.fieldByName("NOTA_VENDA").setValue(v.nota);
        cds.fieldByName("NOTA_COMPRA").setValue("009001");
        cds.fieldByName("QTD_VENDA").setValue(n(v.quantidade));
        cds.fieldByName("CLIENTE").setValue(v.cliente);
        cds.fieldByName("UF_VENDA").setValue("PR");
        cds.fieldByName("DATA_VENDA").setValue(QDateTime(QDate(2024, 3, 8), QTime()));
        cds.fieldByName("VALOR_ST").setValue(n(v.st));
        // With no statement to carry them, period, book and page travel in the rows themselves,
        // repeated on each.
        cds.fieldByName("PERIODO").setValue("01/03/24 à 31/03/24");
        cds.fieldByName("LIVRO").setValue(2);
        cds.fieldByName("PAGINA").setValue(4);
        cds.post();
    }
    const report::Document d = mostrar([&] { rel->AbreFrLFAdjCredICMS(); });

    EXPECT_EQ(d.pages[0].textsOf("lbTitulo"),
              QStringList{"ADJUDICAÇÃO DE CRÉDITO DE ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA"});
    EXPECT_EQ(d.pages[0].textsOf("lbLivro"), QStringList{"Livro  : 2"});
    EXPECT_EQ(d.pages[0].textsOf("lbPagina"), QStringList{"Página : 004"});
    EXPECT_EQ(linhaDe(d, "lbColuna", "", 8, 0), (QStringList{"Produto", "Descrição", "NF Compra", "NF Venda",
                                                              "QTD Venda", "Cliente", "UF Venda", "Valor ST Paga"}));
    EXPECT_EQ(textos(d, "dbNOTA_VENDA"), (QStringList{"000601", "000602", "000603"}));
    // Quantities print with three decimals, amounts with two.
    EXPECT_EQ(textos(d, "dbQTD_VENDA"), (QStringList{"10,000", "2,500", "1,000"}));
    EXPECT_EQ(textos(d, "dbVALOR_ST"), (QStringList{"12,35", "0,10", "7,77"}));
    EXPECT_EQ(textos(d, "dbQuantidade"), QStringList{"Quantidade de Itens: 3"});
    // 12.35 + 0.10 + 7.77 = 20.22.
    EXPECT_EQ(textos(d, "dbTotalST"), QStringList{"Total ST Paga: 20,22"});
}

// No documents are inserted and no set is filled, so the statements find nothing to sum. A
// register must still open, print its headings and show zeros where a total belongs.
TEST_F(RelApuracoesTest, EachRegisterOverEmptyDatasetsPrintsItsHeadingsAndZeros)
{
    struct Caso {
        const char* nome;
        // Takes the fixture as an argument, so the lambdas need no capture; this is also why the
        // fixture's helpers are public.
        std::function<void(RelApuracoesTest&)> abrir;
        QString titulo;
        QStringList textos;  // headings and zero sums it prints
    };
    const std::vector<Caso> casos = {
        {"ICMS", [](RelApuracoesTest& t) { t.abrir(Apuracao::Icms); }, "REGISTRO DE APURAÇÃO DE ICMS",
         {"ENTRADAS", "SUBTOTAIS ENTRADAS", "SAÍDAS", "SUBTOTAIS SAÍDAS", "CRÉDITOS DO IMPOSTO", "DÉBITOS DO IMPOSTO",
          "APURAÇÃO DOS SALDOS", "ICMS ST"}},
        {"IPI", [](RelApuracoesTest& t) { t.abrir(Apuracao::Ipi); }, "REGISTRO DE APURAÇÃO DE IPI",
         {"ENTRADAS", "SUBTOTAIS SAÍDAS", "APURAÇÃO DOS SALDOS", "IMPOSTO CREDITADO"}},
        {"PIS/COFINS", [](RelApuracoesTest& t) { t.abrir(Apuracao::PisCofins); },
         "REGISTRO DE APURAÇÃO DE PIS/COFINS", {"ENTRADAS", "SUBTOTAIS ENTRADAS", "ALQ COFINS", "DÉBITOS DO IMPOSTO"}},
        {"IR",
         [](RelApuracoesTest& t) {
             auto q = t.consulta(irSql());
             // One query serves as both arguments, which works because the IR opener does not read
             // the second.
             t.rel->AbreFrxApurIR(*q, *q);
         },
         "REGISTRO DE APURAÇÃO DE IR", {"VALOR IR", "TOTAIS", "0,00"}},
        {"DIRF",
         [](RelApuracoesTest& t) {
             auto d = t.consulta(dirfSql());
             // The totals statements still return a row here, with a count of 0 and null sums; the
             // nulls must print as 0,00.
             auto e = t.consulta(dirfTotaisSql("ENT"), "E");
             auto s = t.consulta(dirfTotaisSql("SAI"), "S");
             t.rel->AbreFrCPLF_DIRF(*d, *e, *s);
         },
         "INFORMAÇÕES PARA DIRF - Impostos a Subtrair",
         {"Nro.Doc.", "Totais Entradas", "Totais Saídas", "Documentos: ", "0", "Total a Subtrair: ", "0,00"}},
        {"CST",
         [](RelApuracoesTest& t) {
             auto q = t.consulta(cstSql());
             t.rel->AbreFrLFConsPisCofinsPorCST(*q);
         },
         "REGISTRO DE CONSOLIDAÇÃO DAS OPERAÇÕES DE PIS/COFINS POR CST", {"Vlr. Total  Item", "Valor COFINS"}},
        {"Adjudicação", [](RelApuracoesTest& t) { t.rel->AbreFrLFAdjCredICMS(); },
         "ADJUDICAÇÃO DE CRÉDITO DE ICMS POR SUBSTITUIÇÃO TRIBUTÁRIA",
         {"Valor ST Paga", "Quantidade de Itens: 0", "Total ST Paga: 0,00"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const report::Document d = mostrar([&] { c.abrir(*this); });
        ASSERT_EQ(d.pageCount(), 1);
        EXPECT_EQ(d.pages[0].textsOf("lbTitulo"), QStringList{c.titulo});
        // With no row to bring a page number, the header falls back to 001.
        EXPECT_EQ(d.pages[0].textsOf("lbPagina"), QStringList{"Página : 001"});
        for (const QString& t : c.textos)
            EXPECT_TRUE(d.pages[0].findText(t)) << t.toStdString() << "\n" << tudo(d).toStdString();
        // No row printed: every amount a sum of nothing.
        for (const auto& it : d.pages[0].items) {
            // Goes over the numeric items, leaving out the page number, which is 1 and not a sum.
            // A count prints as "0" and an amount as "0,00", so both are accepted.
            if (it.value.kind == report::Printed::Kind::Number && it.name != "lbPagina") {
                const QString valor = it.text.mid(it.value.caption.size());  // after "Total ST Paga: "
                EXPECT_TRUE(valor == "0,00" || valor == "0") << it.name.toStdString() << ": " << it.text.toStdString();
            }
        }
    }
}

// The openers check the columns before showing anything, and the message must name the module's
// query, not the caller's "quFast". No preview is expected, so none is announced to the driver.
TEST_F(RelApuracoesTest, AStatementMissingAColumnFailsNamingQueryAndColumn)
{
    struct Caso {
        const char* nome;
        std::function<void(RelApuracoesTest&)> abrir;
        QString mensagem;
    };
    const std::vector<Caso> casos = {
        {"ICMS entries",
         [](RelApuracoesTest& t) {
             // The statement stays valid SQL and merely lacks a column. replace does nothing when
             // its text is not found, so a reworded statement would open normally and end in the
             // "opened" failure below.
             auto e = t.consulta(icmsIpiSql(true).replace(", cast(:impdesc as char(1)) as IMPDESCCFOP", ""));
             auto s = t.consulta(icmsIpiSql(false), "S");
             t.rel->AbreFrxApurICMS(*e, *s);
         },
         "quLFApurIcmsENT: Campo 'IMPDESCCFOP' não encontrado na consulta."},
        {"IPI exits",
         [](RelApuracoesTest& t) {
             auto e = t.consulta(icmsIpiSql(true));
             auto s = t.consulta(icmsIpiSql(false).replace(", op.DESC_NATUREZA as CFOPDESC", ""), "S");
             t.rel->AbreFrxApurIPI(*e, *s);
         },
         "quLFApurIpiSAI: Campo 'CFOPDESC' não encontrado na consulta."},
        {"PIS/COFINS entries without the header values",
         [](RelApuracoesTest& t) {
             // The exits version lacks period, book and page alike; the error names PERIODO, the
             // first of them.
             auto e = t.consulta(pisCofinsSql(false));
             auto s = t.consulta(pisCofinsSql(false), "S");
             t.rel->AbreFrxApurPisCofins(*e, *s);
         },
         "quLFApurPisCofins: Campo 'PERIODO' não encontrado na consulta."},
        {"IR",
         [](RelApuracoesTest& t) {
             // With the rate gone, position 2 is a sum, and grouping by an aggregate is an SQL
             // error. The grouping is cut to position 1 so that the missing column is what fails.
             auto q = t.consulta(irSql().replace("it.FMITIRALIQUOTA as IR_ALIQ, ", "").replace("group by 1, 2", "group by 1"));
             t.rel->AbreFrxApurIR(*q, *q);
         },
         "quLFApurIR: Campo 'IR_ALIQ' não encontrado na consulta."},
        {"DIRF exits totals",
         [](RelApuracoesTest& t) {
             auto d = t.consulta(dirfSql());
             auto e = t.consulta(dirfTotaisSql("ENT"), "E");
             // Renames the alias instead of removing the expression, showing that the lookup goes
             // by name with the direction's suffix.
             auto s = t.consulta(dirfTotaisSql("SAI").replace(" as TOTALSUBTRAIRSAI", " as TOTAL"), "S");
             t.rel->AbreFrCPLF_DIRF(*d, *e, *s);
         },
         "quLFDIRFTotaisSAI: Campo 'TOTALSUBTRAIRSAI' não encontrado na consulta."},
        {"CST",
         [](RelApuracoesTest& t) {
             auto q = t.consulta(cstSql().replace("it.FMITCSTCOFINS as CST_COFINS", "it.FMITCSTCOFINS as CST"));
             t.rel->AbreFrLFConsPisCofinsPorCST(*q);
         },
         "quLFConsPisCofinsPorCST: Campo 'CST_COFINS' não encontrado na consulta."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        try {
            c.abrir(*this);
            // Not fatal, so the remaining cases still run. An exception of another type is not
            // caught here and fails the whole test.
            ADD_FAILURE() << "opened";
        } catch (const DataSetError& e) {
            EXPECT_EQ(e.text(), c.mensagem);
        }
    }
}

// Saves each register through the preview's own button, and reads one of the files back to see
// that the text survives in it.
TEST_F(RelApuracoesTest, EveryRegisterSavedAsPdfFromThePreview)
{
    movimento();
    linhasDosConstrutores();
    // Gives the IR, DIRF and CST registers a row to print. It adds to the exits of CFOP 05102, so
    // the figures read back from the PDF are those of an entry, which it leaves unchanged.
    const qint64 nf = documento("S", "000701");
    item(nf, "501", "05102",
         {{"FMITVALORCONTABIL", n("1000")}, {"FMITIRBASE", n("1000")}, {"FMITIRALIQUOTA", n("1.5")},
          {"FMITIRVALOR", n("15")}, {"FMITVALORIRRF", n("15")}, {"FMITCSTPIS", "01"}, {"FMITCSTCOFINS", "01"},
          {"FMITVALORMERCADORIAS", n("1000")}});
    ClientDataSet& adj = rel->cdsLFAdjCredICMS;
    adj.append();
    adj.fieldByName("PRODUTO").setValue("00000000001");
    adj.fieldByName("DESCRICAO").setValue("Arroz tipo 1 pacote 5 kg");
    adj.fieldByName("NOTA_VENDA").setValue("000701");
    adj.fieldByName("QTD_VENDA").setValue(n("10"));
    adj.fieldByName("CLIENTE").setValue("Supermercado Vale Verde Ltda");
    adj.fieldByName("VALOR_ST").setValue(n("12.35"));
    adj.fieldByName("PERIODO").setValue("01/03/24 à 31/03/24");
    adj.fieldByName("PAGINA").setValue(1);
    adj.post();

    struct Caso {
        const char* nome;
        std::function<void(RelApuracoesTest&)> abrir;
    };
    const std::vector<Caso> casos = {
        {"ApuracaoICMS", [](RelApuracoesTest& t) {
             Cabecalho e;
             e.pagina = 3;
             auto qe = t.consulta(icmsIpiSql(true), "E", e);
             auto qs = t.consulta(icmsIpiSql(false), "S");
             t.rel->AbreFrxApurICMS(*qe, *qs);
         }},
        {"ApuracaoIPI", [](RelApuracoesTest& t) {
             auto qe = t.consulta(icmsIpiSql(true));
             auto qs = t.consulta(icmsIpiSql(false), "S");
             t.rel->AbreFrxApurIPI(*qe, *qs);
         }},
        {"ApuracaoPisCofins", [](RelApuracoesTest& t) {
             auto qe = t.consulta(pisCofinsSql(true));
             auto qs = t.consulta(pisCofinsSql(false), "S");
             t.rel->AbreFrxApurPisCofins(*qe, *qs);
         }},
        {"ApuracaoIR", [](RelApuracoesTest& t) {
             auto q = t.consulta(irSql(), "S");
             t.rel->AbreFrxApurIR(*q, *q);
         }},
        {"DIRF", [](RelApuracoesTest& t) {
             auto d = t.consulta(dirfSql());
             auto e = t.consulta(dirfTotaisSql("ENT"), "E");
             auto s = t.consulta(dirfTotaisSql("SAI"), "S");
             t.rel->AbreFrCPLF_DIRF(*d, *e, *s);
         }},
        {"PisCofinsPorCST", [](RelApuracoesTest& t) {
             auto q = t.consulta(cstSql());
             t.rel->AbreFrLFConsPisCofinsPorCST(*q);
         }},
        {"AdjudicacaoCreditoICMS", [](RelApuracoesTest& t) { t.rel->AbreFrLFAdjCredICMS(); }},
    };
    // The folder comes from a macro set by the build, and the files are left there when the test
    // ends.
    const QString pasta = QString(CTB_REGISTERS_DIR);
    QDir().mkpath(pasta);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The server run of the same tests may run at once: a file of its own.
        const QString pdf = QDir(pasta).filePath(QString(c.nome) + (test::serverRun() ? "-servidor" : "") + ".pdf");
        // Removing the file of an earlier run makes the later existence check mean that this run
        // wrote it.
        QFile::remove(pdf);
        // Both expectations are set before the opener runs: the preview comes up inside it, and
        // the click on save then asks for the file name that the next call answers.
        driver.expectForm("fmVisualizadorRelatorio", [](ui::Form& f) {
            auto& w = dynamic_cast<report::PreviewWindow&>(f);
            QTest::mouseClick(w.bbSalvar, Qt::LeftButton);
        });
        driver.expectSaveFile(pdf);
        c.abrir(*this);
        ASSERT_TRUE(QFile::exists(pdf));
        // Only the ICMS file has its contents read; for the others it is enough that the file was
        // written.
        if (QString(c.nome) != "ApuracaoICMS")
            continue;
        QProcess p;
        // Needs the pdftotext program on the path. "-layout" keeps the columns of a row on one
        // line, which the pattern for the amounts relies on, and "-" sends the text to standard
        // output.
        p.start("pdftotext", {"-layout", pdf, "-"});
        ASSERT_TRUE(p.waitForFinished());
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        EXPECT_TRUE(texto.contains("REGISTRO DE APURAÇÃO DE ICMS")) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QRegularExpression("Página +: 003")));
        EXPECT_TRUE(texto.contains("02102 - Compra fora do estado"));
        // The seven amounts of CFOP 02102 in order, with any number of spaces between them, since
        // the spacing depends on how the tool lays out the columns.
        EXPECT_TRUE(texto.contains(QRegularExpression("500,00 +400,00 +48,00 +60,00 +40,00 +200,00 +36,00")));
        for (const char* t : {"SUBTOTAIS ENTRADAS", "SUBTOTAIS SAÍDAS", "CRÉDITOS DO IMPOSTO", "APURAÇÃO DOS SALDOS",
                              "SALDOS A TRANSPORTAR PARA O SPED"})
            EXPECT_TRUE(texto.contains(t)) << t;
    }
}
