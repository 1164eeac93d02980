/*
 * Checks the configurable lookup dialog at three levels: the statements built from typed values,
 * the dialog driven against test rows, and the exported function called through its symbol. The
 * statement tests compare SQL text and bound values without opening a dialog. The dialog tests
 * queue a callback with the driver and then start the lookup, so their checks run while the dialog
 * is open and the outputs are compared after it closes. The global sInstrucaoSQLObrigatoria
 * carries a condition into one lookup: it is set before the call and is empty once the call
 * returns.
 */
#include "Controls.h"
#include "DbError.h"
#include "DbGrid.h"
#include "FrameFixture.h"
#include "SearchRows.h"
#include "SqlParams.h"
#include "uPesqGeralCtb.h"
#include "uDados.h"
#include "uPesqGeralCtbTipos.h"

#include <QApplication>
#include <QGroupBox>
#include <QTest>
#include <dlfcn.h>

using namespace ctb;
using namespace ctb::frame;

namespace {

// A statement with its values written in, as a reader checks it.
QString comValores(const QString& sql, const db::Params& valores)
{
    // Text values are quoted with inner quotes doubled, and other kinds are written bare, which is
    // why the expected dates read 2024-03-05 without quotes. A name with no bound value becomes
    // <unbound>, so a forgotten binding makes the comparison fail visibly.
    return db::substituteParams(sql, [&](const QString& nome, int) {
        for (const auto& [n, v] : valores)
            if (n == nome)
                return v.kind() == db::Value::Kind::Text ? u'\'' + v.asString().replace(u'\'', "''") + u'\''
                                                         : v.asString();
        return QStringLiteral("<unbound>");
    });
}

// A kind of every row type, for the statement builder.
ConfiguracaoPesquisa configuracaoDeTeste()
{
    // Each search row gives its label, column, type letter, size and button flag; each grid column
    // gives its field, title and width. The letters stand for text (S), integer (I), date (D),
    // time (H) and number (N). Fnome is a grid column with no search row, so the builder has to
    // fetch it separately.
    return {tpGrupo,
            "Teste",
            "TAB",
            {"Left Outer Join Augc0501 Fornec On (TAB.FORN=Fornec.fcod)"},
            {{"Descrição", "descricao", "S", 30, 0},
             {"Sigla", "sigla", "S", 2, 0},
             {"Código", "codigo", "I", 10, 0},
             {"Data", "data", "D", 6, 0},
             {"Hora", "hora", "H", 5, 0},
             {"Valor", "valor", "N", 0, 0}},
            {{"CODIGO", "Código", 50}, {"Descricao", "Descrição", 200}, {"Fnome", "Fornecedor", 100}}};
}

// The search rows' columns come first, in their order. Of the grid columns, CODIGO and Descricao
// are already selected, in another case, so only Fnome is added after them.
const QString kSelect = "Select descricao, sigla, codigo, data, hora, valor , Fnome\n"
                        "From TAB\n"
                        "Left Outer Join Augc0501 Fornec On (TAB.FORN=Fornec.fcod)\n";

}  // namespace

// A pattern is limited by the size of its field. In a field of 5, "abc" gives '%ABC%', which just
// fits; "abcd" keeps only the leading sign, as '%ABCD'; and "abcde" fills the field, so it is
// compared with equality. The varchar in each cast is as long as the finished pattern.
TEST(PesquisaGeralCtbInstrucao, EachTypedValueGivesItsConditionWithItsValue)
{
    // The default condition tests the first row's column, so a where clause is there even when
    // nothing is typed and each later condition can start with "and".
    const QString semNada = "Where not( descricao is null)  ";
    // A time is compared as text: hour and minute are each padded to two digits and joined, so
    // 9:03 in the column reads as 09:03.
    const QString hora = "lpad(extract(hour from hora), 2, '0') || ':' || lpad(extract(minute from hora), 2, '0')";
    const struct Caso {
        const char* nome;
        // The list may be shorter than the rows; a row without a text adds no condition. Blank
        // masks such as "  /  /  " and a typed 0 in a number row count as nothing typed too.
        QStringList textos;  // per row
        // Position of the text in the value: 0 starts with, 1 contains, 2 ends with.
        int onde;
        std::optional<CampoAlternativo> alternativo;
        QString textoAlternativo;
        // When filled, it replaces the default not-null condition instead of being added to it.
        QString obrigatoria;
        QString condicoes;  // the lines after the select's joins, values written in, up to the order
    } casos[] = {
        {"nothing typed", {}, 1, {}, {}, {}, semNada},
        {"blank date and time masks", {"", "", "", "  /  /  ", "  :  ", ""}, 1, {}, {}, {}, semNada},
        {"containing", {"ab"}, 1, {}, {}, {},
         semNada + "\n and upper(upper(descricao)) like upper(cast('%AB%' as varchar(4)))"},
        {"starting with", {"ab"}, 0, {}, {}, {},
         semNada + "\n and upper(upper(descricao)) like upper(cast('AB%' as varchar(3)))"},
        {"ending with", {"ab"}, 2, {}, {}, {},
         semNada + "\n and upper(upper(descricao)) like upper(cast('%AB' as varchar(3)))"},
        {"a row of 2 filled", {"", "ab"}, 1, {}, {}, {}, semNada + "\n and upper(sigla) = cast('AB' as varchar(2))"},
        {"a row of 2 one short", {"", "a"}, 1, {}, {}, {},
         semNada + "\n and upper(upper(sigla)) like upper(cast('%A' as varchar(2)))"},
        {"a row of 2 one short, starting with", {"", "a"}, 0, {}, {}, {},
         semNada + "\n and upper(sigla) = cast('A' as varchar(1))"},
        {"number, integer, date and time rows", {"", "", "12", "05/03/24", "9:3", "1.234,5"}, 1, {}, {}, {},
         semNada + "\n and codigo = 12\n and data = 2024-03-05\n and upper(" + hora
             + ") like upper(cast('%9:3%' as varchar(5)))\n and valor = 1234.5"},
        {"a typed 0 in a number row", {"", "", "0", "", "", "0,00"}, 1, {}, {}, {}, semNada},
        {"alternative text field of 5, 4 characters", {}, 1, CampoAlternativo{"NOME", db::FieldType::String, 5}, "abcd",
         {}, semNada + "\n and upper(Upper(TAB.NOME)) like upper(cast('%ABCD' as varchar(5)))"},
        {"alternative text field of 5, 3 characters", {}, 1, CampoAlternativo{"NOME", db::FieldType::String, 5}, "abc",
         {}, semNada + "\n and upper(Upper(TAB.NOME)) like upper(cast('%ABC%' as varchar(5)))"},
        {"alternative text field of 5, 5 characters", {}, 1, CampoAlternativo{"NOME", db::FieldType::String, 5},
         "abcde", {}, semNada + "\n and Upper(TAB.NOME) = cast('ABCDE' as varchar(5))"},
        {"alternative integer field", {}, 1, CampoAlternativo{"QTD", db::FieldType::Integer, 0}, "42", {},
         semNada + "\n and TAB.QTD = 42"},
        {"alternative date field, as a date", {}, 1, CampoAlternativo{"EMISSAO", db::FieldType::Date, 0}, "05/03/2024",
         {}, semNada + "\n and TAB.EMISSAO = 2024-03-05"},
        {"alternative blank mask", {}, 1, CampoAlternativo{"EMISSAO", db::FieldType::Date, 0}, "  /  /  ", {}, semNada},
        {"a mandatory condition in place of the default", {"ab"}, 1, {}, {}, " Where  (TAB.ORIGEM = 'F')",
         " Where  (TAB.ORIGEM = 'F')\n and upper(upper(descricao)) like upper(cast('%AB%' as varchar(4)))"},
    };
    const ConfiguracaoPesquisa c = configuracaoDeTeste();
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        ValoresPesquisa v;
        v.textos = caso.textos;
        v.onde = caso.onde;
        v.alternativo = caso.alternativo;
        v.textoAlternativo = caso.textoAlternativo;
        v.instrucaoObrigatoria = caso.obrigatoria;
        // Typed texts are read in Brazilian form: "05/03/24" becomes 2024-03-05 and "1.234,5"
        // becomes 1234.5.
        const InstrucaoPesquisa i = MontaInstrucaoPesquisa(c, v);
        EXPECT_EQ(comValores(i.pesquisa, i.valores), kSelect + caso.condicoes + "\nOrder by descricao");
        // The count keeps the joins and conditions of the search but has no order. Both statements
        // are filled from the same list of values, so their parameter names must agree.
        EXPECT_EQ(comValores(i.contagem, i.valores),
                  "Select count(*) as Tot \nFrom TAB\nLeft Outer Join Augc0501 Fornec On (TAB.FORN=Fornec.fcod)\n"
                      + caso.condicoes);
    }
}

TEST(PesquisaGeralCtbInstrucao, TheOrderTheIssLineAndValuesThatDoNotRead)
{
    ValoresPesquisa v;
    // The order is an index into the search rows, from 0, so 5 picks valor, the sixth row.
    v.ordem = 5;
    EXPECT_TRUE(MontaInstrucaoPesquisa(configuracaoDeTeste(), v).pesquisa.endsWith("\nOrder by valor"));

    // The ISS kind's line, bound, in both statements.
    const ConfiguracaoPesquisa& iss = TipoPesquisaConfigurado(TpLancamentoISSQNctb)->configuracao;
    // Starting over from a fresh value also puts the order back to the first row, which is why the
    // statement below ends in CODIGO.
    v = {};
    v.textos = QStringList{"", "12"};
    const InstrucaoPesquisa i = MontaInstrucaoPesquisa(iss, v);
    // The fixed line of the kind follows the default condition and comes before the typed ones.
    const QString condicoes = "Where not( CODIGO is null)  \nand alfm2001.aux1='ISS'\n"
                              " and upper(upper(NUMERO_DOCUMENTO)) like upper(cast('%12%' as varchar(4)))";
    EXPECT_EQ(comValores(i.pesquisa, i.valores),
              "Select CODIGO, NUMERO_DOCUMENTO, EMITENTE, DATA_MOV_ENT, VALOR_CONTABIL \nFrom ALFM2001\n" + condicoes
                  + "\nOrder by CODIGO");
    EXPECT_EQ(comValores(i.contagem, i.valores), "Select count(*) as Tot \nFrom ALFM2001\n" + condicoes);
    // The expected texts above show 'ISS' only because comValores wrote it in; the raw statement
    // holds a parameter in its place.
    EXPECT_FALSE(i.pesquisa.contains("ISS'"));

    // Values that do not read as their type are refused by name, dates in pt-BR.
    for (const auto& [row, text] : std::vector<std::pair<int, QString>>{
             {3, "32/13/24"}, {3, "05/03/"}, {2, "12a"}, {5, "1,2,3"}}) {
        ValoresPesquisa errado;
        // All six texts are present, so any row index up to 5 can be overwritten. The bad values
        // are an impossible day and month, a date without its year, a letter in an integer and a
        // number with two decimal commas.
        errado.textos = QStringList{"", "", "", "", "", ""};
        errado.textos[row] = text;
        try {
            MontaInstrucaoPesquisa(configuracaoDeTeste(), errado);
            // Reached only when nothing was thrown, so a value accepted by mistake is reported
            // with its text.
            ADD_FAILURE() << text.toStdString();
        } catch (const db::DataSetError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), "Valor inválido no filtro: '" + text.trimmed() + "'.");
        }
    }
}

TEST(PesquisaGeralCtbInstrucao, AHostileTextStaysAValue)
{
    // Long enough to need a different cast from the short texts; see the blob check below.
    const QString longo(10000, u'x');
    for (const QString& hostil : {QString("'; DROP TABLE x; --"), QString("o'Brien \"quoted\" :p1 ?"), longo}) {
        SCOPED_TRACE(hostil.left(20).toStdString());
        ValoresPesquisa v;
        // The same text goes into a row and into the alternative field, so both ways into the
        // statement are covered, and two parameters are expected.
        v.textos = QStringList{hostil};
        v.alternativo = CampoAlternativo{"NOME", db::FieldType::String, 5};
        v.textoAlternativo = hostil;
        const InstrucaoPesquisa i = MontaInstrucaoPesquisa(configuracaoDeTeste(), v);
        for (const QString& sql : {i.pesquisa, i.contagem}) {
            EXPECT_FALSE(sql.contains("DROP", Qt::CaseInsensitive));
            EXPECT_FALSE(sql.contains("Brien"));
            EXPECT_FALSE(sql.contains("xxxx", Qt::CaseInsensitive));
            // Only the text of 10000 characters is cast to a blob; the two short ones keep their
            // varchar.
            EXPECT_EQ(sql.contains("blob sub_type text"), hostil == longo);
            // The ":p1 ?" inside the second text would raise this count if the text had been
            // written into the statement.
            EXPECT_EQ(db::parseNamedParams(sql).names.size(), 2);
        }
        ASSERT_EQ(i.valores.size(), 2u);
        // The text arrives whole, in upper case and between percent signs. The alternative field
        // holds 5 characters, yet a longer text is neither cut nor refused.
        EXPECT_EQ(i.valores[0].second.asString(), "%" + hostil.toUpper() + "%");
        EXPECT_EQ(i.valores[1].second.asString(), "%" + hostil.toUpper() + "%");
    }
    // The alternative field's name comes from another module's dataset: only a plain
    // column name reaches the statement.
    ValoresPesquisa v;
    // A column name cannot be bound as a value, so one with brackets and spaces is refused with an
    // exception before any statement is returned.
    v.alternativo = CampoAlternativo{"NOME) or (1=1", db::FieldType::String, 5};
    v.textoAlternativo = "ab";
    EXPECT_THROW(MontaInstrucaoPesquisa(configuracaoDeTeste(), v), db::UsageError);
}

namespace {

// The ISS lines of the tests, and one line of another kind.
const char* const kLinhas[] = {
    "insert into ALFM2001 (CODIGO, NUMERO_DOCUMENTO, EMITENTE, DATA_MOV_ENT, VALOR_CONTABIL, AUX1, IAUX2) "
    "values (101, '000101', '00001', '2024-03-05', 150, 'ISS', 1)",
    "insert into ALFM2001 (CODIGO, NUMERO_DOCUMENTO, EMITENTE, DATA_MOV_ENT, VALOR_CONTABIL, AUX1, IAUX2) "
    "values (102, '000102', '00002', '2024-03-10', 2500.5, 'ISS', 1)",
    "insert into ALFM2001 (CODIGO, NUMERO_DOCUMENTO, EMITENTE, DATA_MOV_ENT, VALOR_CONTABIL, AUX1, IAUX2) "
    "values (103, '123456', '00001', '2024-03-10', 99.9, 'ISS', 1)",
    "insert into ALFM2001 (CODIGO, NUMERO_DOCUMENTO, EMITENTE, DATA_MOV_ENT, VALOR_CONTABIL, AUX1, IAUX2) "
    "values (104, '000104', '00003', '2024-03-12', 150, 'IMP', 1)",
    "insert into AFVT0101 (CODIGO, DESCRICAO, QUANTAS_VEZES, DESCONTO, ACRESCIMO, TP_FATURAMENTO) "
    "values ('01', 'A vista', 1, 2.5, 1234.5, 'F')",
    "insert into AFVT0101 (CODIGO, DESCRICAO, QUANTAS_VEZES, DESCONTO, ACRESCIMO, TP_FATURAMENTO) "
    "values ('02', 'Trinta dias', 1, 0, 0, 'M')",
    "insert into AFVT0101 (CODIGO, DESCRICAO, QUANTAS_VEZES, DESCONTO, ACRESCIMO, TP_FATURAMENTO) "
    "values ('10', 'Dez vezes', 10, 0, 0, 'M')",
};

}  // namespace

// Adds the rows above to the test database and runs lookups through the driver, so that each test
// only states what happens inside the dialog.
class PesquisaGeralCtbTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so it has to be looked
        // at here before the database is used.
        if (IsSkipped())
            return;
        for (const char* sql : kLinhas)
            dm->Database1.execute(sql);
        data();
    }

    // A lookup of that kind; `act` drives the dialog, which then closes with `result`
    // unless act closed it.
    bool selecionar(int tipo, std::function<void(TfmPesquisaGeralCtb&)> act, ui::ModalResult result,
                    QString& codigo, QString& descricao, QString& extra, const QString& c1, const QString& c2,
                    const QString& c3)
    {
        // act is captured by value because the driver keeps the callback and runs it later, when
        // the dialog opens. The cast relies on the form name: only this dialog is expected under
        // it.
        driver.expectForm(
            "fmPesquisaGeralCtb", [act](ui::Form& f) { act(static_cast<TfmPesquisaGeralCtb&>(f)); }, result);
        return SelecionaPesquisaGeralCtb(tipo, codigo, descricao, extra, c1, c2, c3);
    }

    // Types key by key so that the edit's mask takes part, which setText does not show. With a
    // date mask, "321324" ends up as 32/13/24.
    static void digita(TfmPesquisaGeralCtb& f, int linha, const QString& text)
    {
        ui::MaskEdit* e = f.mdCampo[linha];
        e->setFocus();
        // Typing starts at the first position of the mask, wherever taking the focus left the
        // cursor.
        e->setCursorPosition(0);
        QTest::keyClicks(e, text);
    }
};

TEST_F(PesquisaGeralCtbTest, EachKindSearchesCountsAndReturnsTheNamedColumns)
{
    const struct Caso {
        int tipo;
        int linha;
        const char* texto;
        int encontrados, total;
        // Names match without regard to case, the same column may be asked for twice, and an empty
        // name gives an empty text.
        QStringList campos;  // the three columns asked for
        QStringList valores;
    } casos[] = {
        {tpTabVenc, 1, "vista", 1, 3, {"codigo", "DESCRICAO", "tp_faturamento"}, {"01", "A vista", "F"}},
        {tpCtbHistorico, 1, "mercadorias", 3, 10, {"hccodigo", "hcDescricao", "hcTipo"},
         {"3", "Venda de mercadorias conf. NF ;", "A"}},
        {TpLancamentoISSQNctb, 1, "000102", 1, 4, {"CODIGO", "NUMERO_DOCUMENTO", "VALOR_CONTABIL"},
         {"102", "000102", "2500,5"}},
        // A document as long as its column, which a pattern makes longer still.
        {TpLancamentoISSQNctb, 1, "123456", 1, 4, {"codigo", "CODIGO", "emitente"}, {"103", "103", "00001"}},
        {TpLancamentoISSQNctb, 0, "", 3, 4, {"EMITENTE", "", "CODIGO"}, {"00001", "", "101"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.texto);
        // The outputs start with letters so that an empty result is seen to have been written and
        // not just left alone.
        QString r1 = "a", r2 = "b", r3 = "c";
        EXPECT_TRUE(selecionar(
            c.tipo,
            [&](TfmPesquisaGeralCtb& f) {
                f.mdCampo[c.linha]->setText(c.texto);
                f.bbPesquisa->click();
                EXPECT_EQ(f.stInformacao->panelText(1), QString("Registros Encontrados: %1").arg(c.encontrados));
                EXPECT_EQ(f.stInformacao->panelText(0), QString("Total de Registros: %1").arg(c.total));
                EXPECT_EQ(gridRows(*f.dbgdGeral), c.encontrados);
                // The search has to leave the shared query closed, since other code uses the same
                // object.
                EXPECT_FALSE(ug::dmGlobal->quGeral.isActive());
                // A double click takes the current row, here the first one, and closes the dialog.
                // That is why the driver is given None as the result.
                f.dbgdGeral->OnDblClick();
            },
            ui::ModalResult::None, r1, r2, r3, c.campos[0], c.campos[1], c.campos[2]));
        EXPECT_EQ((QStringList{r1, r2, r3}), c.valores);
        EXPECT_FALSE(fmPesquisaGeralCtb);
    }
    EXPECT_TRUE(driver.seen().size() == std::size(casos));
}

TEST_F(PesquisaGeralCtbTest, TheDialogAsEachKindBuildsIt)
{
    QString r1, r2, r3;
    selecionar(
        TpLancamentoISSQNctb,
        [&](TfmPesquisaGeralCtb& f) {
            EXPECT_EQ(f.caption(), "Consulta aos Lançamentos de ISSQN");
            EXPECT_EQ(f.formStyle(), ui::FormStyle::StayOnTop);
            // The panel grows by 26 for each search row over a base of 45, so five rows give 175.
            EXPECT_EQ(f.paSelecao->height(), 26 * 5 + 45);
            const int larguras[] = {182, 182, 182, 182, 97};
            // The dialog has seven edits and labels, and a kind shows as many as it has rows.
            // isVisibleTo asks about each control relative to the form, so the answer does not
            // depend on the form itself being on screen.
            for (int i = 0; i < 7; ++i) {
                EXPECT_EQ(f.mdCampo[i]->isVisibleTo(&f), i < 5) << i;
                EXPECT_EQ(f.laCampo[i]->isVisibleTo(&f), i < 5) << i;
                if (i < 5) {
                    EXPECT_EQ(f.mdCampo[i]->width(), larguras[i]) << i;
                }
            }
            for (auto* b : f.sbPesq)
                EXPECT_FALSE(b->isVisibleTo(&f));
            EXPECT_EQ(f.bbPesquisa->text(), "&OK");
            EXPECT_TRUE(f.bbPesquisa->isDefault());
            EXPECT_LE(std::abs(f.bbPesquisa->y() - f.mdCampo[4]->y()), 2);
            EXPECT_EQ(f.laCampo[3]->text(), "Data Serviço");
            // storedText keeps the mask's separators and blanks, so an empty date is not an empty
            // string here. The statement builder treats such a text as nothing typed.
            EXPECT_EQ(f.mdCampo[3]->storedText(), "  /  /  ");  // a date row's mask
            EXPECT_EQ(f.mdCampo[1]->maxLength(), 50);
            EXPECT_EQ(f.rgOrdem->items(),
                      (QStringList{"Código", "Documento", "Cod. Fornecedor", "Data Serviço", "Valor do Serviço"}));
            EXPECT_EQ(f.rgOrdem->itemIndex(), 0);
            EXPECT_EQ(f.rgOnde->items(), (QStringList{"Começando com", "Contendo", "Terminando com"}));
            EXPECT_EQ(f.rgOnde->itemIndex(), 1);
            // The expected count comes from the Firebird system table, so adding a column to
            // ALFM2001 does not break the check.
            EXPECT_EQ(f.cbCampos->count(), scalar("select count(*) from RDB$RELATION_FIELDS "
                                                  "where RDB$RELATION_NAME = 'ALFM2001'")
                                               .asInt());
            EXPECT_EQ(f.cbCampos->itemText(0), "CODIGO");
            EXPECT_EQ(f.cbCampos->currentIndex(), -1);
            EXPECT_EQ(f.edAlternativo->maxLength(), 20);
            ASSERT_EQ(f.dbgdGeral->columnCount(), 5);
            EXPECT_EQ(f.dbgdGeral->column(2).title(), "Cod. Fornecedor");
            EXPECT_EQ(f.dbgdGeral->column(2).width(), 120);
            EXPECT_EQ(f.stInformacao->panelCount(), 2);
            EXPECT_FALSE(f.quConsulta.isActive());  // nothing until the first search
            EXPECT_EQ(f.stInformacao->panelText(0), "");

            // Ordered by the chosen row's column; the total is written once.
            f.rgOrdem->setItemIndex(4);
            f.bbPesquisa->click();
            EXPECT_EQ(columnOf(f.quConsulta, "CODIGO"), (QStringList{"103", "101", "102"}));
            dm->Database1.execute("delete from ALFM2001 where CODIGO = 104");
            f.mdCampo[0]->setText("101");
            f.bbPesquisa->click();
            EXPECT_EQ(f.stInformacao->panelText(1), "Registros Encontrados: 1");
            EXPECT_EQ(f.stInformacao->panelText(0), "Total de Registros: 4");
        },
        ui::ModalResult::Cancel, r1, r2, r3, "CODIGO", "", "");

    selecionar(
        tpTabVenc,
        [&](TfmPesquisaGeralCtb& f) {
            EXPECT_EQ(f.caption(), "Pesquisa de Tabela de Vencimento");
            // Focus may arrive after the dialog is shown, so the check waits for it. This kind
            // starts on its second row, not its first.
            EXPECT_TRUE(ctb::test::waitFor([&] { return f.mdCampo[1]->hasFocus(); })) << "the focus on \"Descrição\"";
            EXPECT_EQ(f.paSelecao->height(), 26 * 3 + 45);
            EXPECT_EQ(f.mdCampo[2]->width(), 97);
            EXPECT_EQ(f.mdCampo[1]->maxLength(), 30);
            ASSERT_EQ(f.dbgdGeral->columnCount(), 11);
            f.mdCampo[0]->setText("01");
            f.bbPesquisa->click();
            db::Query& q = f.quConsulta;
            // Display texts have two decimals, with a comma and a thousands point: 2.5 reads 2,50
            // and 1234.5 reads 1.234,50.
            EXPECT_EQ(q.fieldByName("DESCONTO").displayText(), "2,50");
            EXPECT_EQ(q.fieldByName("ACRESCIMO").displayText(), "1.234,50");
            EXPECT_EQ(q.fieldByName("TP_FATURAMENTO").displayText(), "F");
            // The field has a display handler, and the line above shows that it leaves a plain F
            // as it is.
            EXPECT_TRUE(bool(q.fieldByName("TP_FATURAMENTO").onGetText));
        },
        ui::ModalResult::Cancel, r1, r2, r3, "codigo", "", "");

    // The history kind offers the data module's history fields; the dataset it
    // borrowed is still the data module's afterwards.
    selecionar(
        tpCtbHistorico,
        [&](TfmPesquisaGeralCtb& f) {
            // The names are compared as a full list, so the order of the fields in the combo
            // matters as well.
            QStringList campos;
            for (int i = 0; i < f.cbCampos->count(); ++i)
                campos << f.cbCampos->itemText(i);
            EXPECT_EQ(campos, (QStringList{"HCCODIGO", "HCDESCRICAO", "HCTIPO", "PCCODIGO"}));
        },
        ui::ModalResult::Cancel, r1, r2, r3, "hccodigo", "", "");
    data().CarregaCtbHistorico(3);
    EXPECT_EQ(data().quCtbHistorico.fieldByName("HCDESCRICAO").asString(), "Venda de mercadorias conf. NF ;");
}

// With the setting at S the total panel stays blank, while the count of found rows still appears
// after each search.
TEST_F(PesquisaGeralCtbTest, TheWholeTableIsCountedOnlyWhenTheCompanyDoesNotSkipTheCount)
{
    const struct Caso {
        const char* pular;  // PULAR_CONTAGEM
        const char* total;  // panel 0 after two searches
    } casos[] = {{"S", ""}, {"N", "Total de Registros: 4"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.pular);
        // Written before the dialog opens, so that the lookup meets the new setting.
        dm->GravarConfigEmpresa("PULAR_CONTAGEM", c.pular);
        QString r1, r2, r3;
        selecionar(
            TpLancamentoISSQNctb,
            [&](TfmPesquisaGeralCtb& f) {
                f.bbPesquisa->click();
                EXPECT_EQ(f.stInformacao->panelText(1), "Registros Encontrados: 3");
                f.mdCampo[0]->setText("101");
                f.bbPesquisa->click();
                EXPECT_EQ(f.stInformacao->panelText(1), "Registros Encontrados: 1");
                EXPECT_EQ(f.stInformacao->panelText(0), QString(c.total));
            },
            ui::ModalResult::Cancel, r1, r2, r3, "CODIGO", "", "");
    }
}

// In a document column of 6, "23456" becomes '%23456' and finds 123456, while "12345" becomes
// '%12345' and finds nothing. "0001" has room for both signs and finds 000101 and 000102; 000104
// is left out by its kind. Asked as an ending, "0001" matches no document.
TEST_F(PesquisaGeralCtbTest, TheAlternativeFieldComparesAsItsType)
{
    const struct Caso {
        const char* campo;
        const char* texto;
        int onde;
        QStringList codigos;
    } casos[] = {
        {"DATA_MOV_ENT", "10/03/2024", 1, {"102", "103"}},
        {"VALOR_CONTABIL", "150", 1, {"101"}},
        {"CODIGO", "103", 1, {"103"}},
        {"NUMERO_DOCUMENTO", "23456", 1, {"103"}},  // one short of 6: "%" before only
        {"NUMERO_DOCUMENTO", "12345", 1, {}},
        {"NUMERO_DOCUMENTO", "0001", 1, {"101", "102"}},
        {"NUMERO_DOCUMENTO", "0001", 2, {}},
    };
    QString r1, r2, r3;
    selecionar(
        TpLancamentoISSQNctb,
        [&](TfmPesquisaGeralCtb& f) {
            // All cases share one dialog, so each search also shows that nothing of the previous
            // field, text or position is left in the statement.
            for (const auto& c : casos) {
                SCOPED_TRACE(std::string(c.campo) + " " + c.texto);
                f.cbCampos->setCurrentIndex(f.cbCampos->findText(c.campo));
                f.edAlternativo->setText(c.texto);
                f.rgOnde->setItemIndex(c.onde);
                f.bbPesquisa->click();
                EXPECT_EQ(columnOf(f.quConsulta, "CODIGO"), c.codigos);
            }
        },
        ui::ModalResult::Cancel, r1, r2, r3, "CODIGO", "", "");
}

TEST_F(PesquisaGeralCtbTest, CancelLeavesTheOutputsAndUnconfiguredKindsShowNothing)
{
    QString r1 = "a", r2 = "b", r3 = "c";
    EXPECT_FALSE(selecionar(
        tpCtbHistorico,
        [](TfmPesquisaGeralCtb& f) {
            // The search runs first so that there is a row to return; Escape must still leave the
            // outputs as they were.
            f.bbPesquisa->click();
            QTest::keyClick(&f, Qt::Key_Escape);
        },
        ui::ModalResult::None, r1, r2, r3, "hccodigo", "hcdescricao", "hctipo"));
    EXPECT_EQ((QStringList{r1, r2, r3}), (QStringList{"a", "b", "c"}));
    EXPECT_FALSE(fmPesquisaGeralCtb);

    driver.verify();
    // These kinds have no configuration, so the call returns false without opening a dialog and
    // without touching the outputs. No form is queued for them.
    for (int tipo : {int(tpProduto), int(tpStatus), int(tpFornecedor), int(tpCtbConta), 40, -1}) {
        EXPECT_FALSE(SelecionaPesquisaGeralCtb(tipo, r1, r2, r3, "codigo", "", "")) << tipo;
        EXPECT_EQ((QStringList{r1, r2, r3}), (QStringList{"a", "b", "c"}));
    }
    EXPECT_EQ(driver.seen().size(), 1u);  // only the history dialog
}

TEST_F(PesquisaGeralCtbTest, ConfirmingAnEmptyResultGivesEmptyTextsAndNothingBeforeASearch)
{
    for (bool enter : {true, false}) {
        SCOPED_TRACE(enter ? "Enter" : "double click");
        QString r1 = "a", r2 = "b", r3 = "c";
        EXPECT_TRUE(selecionar(
            TpLancamentoISSQNctb,
            [&](TfmPesquisaGeralCtb& f) {
                // Focus and keys go to the active window, and the Enter road depends on the focus
                // moving into the grid.
                QApplication::setActiveWindow(&f);
                // Both ways of confirming are tried at the same two moments: before any search,
                // when nothing may happen, and on an empty result. An assertion that fails in here
                // leaves only the lambda, not the test.
                auto confirma = [&] {
                    if (enter) {
                        f.mdCampo[1]->setFocus();
                        QTest::keyClick(f.mdCampo[1], Qt::Key_Down);  // into the grid
                        ASSERT_TRUE(f.dbgdGeral->hasFocus());
                        QTest::keyClick(f.dbgdGeral, Qt::Key_Return);
                    } else
                        f.dbgdGeral->OnDblClick();
                };
                confirma();
                EXPECT_EQ(f.modalResult(), ui::ModalResult::None);
                EXPECT_TRUE(f.isVisible());
                // No document contains this text, so the search succeeds with zero rows, which is
                // different from not having searched.
                f.mdCampo[1]->setText("nenhum");
                f.bbPesquisa->click();
                EXPECT_EQ(f.stInformacao->panelText(1), "Registros Encontrados: 0");
                // With a finished search behind it, confirming closes the dialog and the lookup
                // returns true. Having no row to read, it writes three empty texts.
                confirma();
            },
            ui::ModalResult::None, r1, r2, r3, "CODIGO", "NUMERO_DOCUMENTO", "EMITENTE"));
        EXPECT_EQ((QStringList{r1, r2, r3}), (QStringList{"", "", ""}));
    }
}

TEST_F(PesquisaGeralCtbTest, AValueThatDoesNotReadAndADatabaseErrorLeaveTheDialogWorking)
{
    QString r1, r2, r3;
    // The column does not exist, so the first search fails in the database and not in the reading
    // of the values.
    sInstrucaoSQLObrigatoria = "Where NAO_EXISTE = 1";
    selecionar(
        TpLancamentoISSQNctb,
        [&](TfmPesquisaGeralCtb& f) {
            driver.expectError("");
            f.bbPesquisa->click();
            EXPECT_FALSE(f.quConsulta.isActive());
            // A failed search must leave the grid attached to its source and no wait cursor, or
            // the dialog could not be used for the next try.
            EXPECT_EQ(f.dbgdGeral->dataSource(), &f.dsConsulta);
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            EXPECT_EQ(f.stInformacao->panelText(1), "");

            // The condition is read at each search, so emptying it while the dialog is open is
            // enough for the next click to succeed.
            sInstrucaoSQLObrigatoria.clear();
            f.bbPesquisa->click();
            EXPECT_EQ(f.stInformacao->panelText(1), "Registros Encontrados: 3");
            digita(f, 3, "321324");
            EXPECT_EQ(f.mdCampo[3]->storedText(), "32/13/24");
            // The text is refused while the statement is being built, before the open result is
            // touched, so the three rows of the last search stay in the grid.
            driver.expectError("Valor inválido no filtro: '32/13/24'.");
            f.bbPesquisa->click();
            EXPECT_EQ(gridRows(*f.dbgdGeral), 3);  // the last result stays
            EXPECT_EQ(f.dbgdGeral->dataSource(), &f.dsConsulta);
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
            // The edit is emptied first so that the new date is typed into a blank mask.
            f.mdCampo[3]->clear();
            digita(f, 3, "100324");
            f.bbPesquisa->click();
            EXPECT_EQ(columnOf(f.quConsulta, "CODIGO"), (QStringList{"102", "103"}));
        },
        ui::ModalResult::Cancel, r1, r2, r3, "CODIGO", "", "");
    // The lookup dialog and the two error messages.
    EXPECT_TRUE(driver.seen().size() == 3u);
}

TEST_F(PesquisaGeralCtbTest, AConditionSetForOneLookupNeverReachesTheNext)
{
    // The codes of the history rows whose type is D.
    const QStringList dois = {"2", "5"};
    QString r1, r2, r3;
    sInstrucaoSQLObrigatoria = "Where hcTipo = 'D'";
    selecionar(
        tpCtbHistorico,
        [&](TfmPesquisaGeralCtb& f) {
            f.bbPesquisa->click();
            EXPECT_EQ(columnOf(f.quConsulta, "HCCODIGO"), dois);
            EXPECT_EQ(f.stInformacao->panelText(1), "Registros Encontrados: 2");
        },
        ui::ModalResult::Cancel, r1, r2, r3, "hccodigo", "", "");
    // The lookup itself empties the condition; the caller does not have to, and the second lookup
    // finds all ten rows.
    EXPECT_EQ(sInstrucaoSQLObrigatoria, "");
    selecionar(
        tpCtbHistorico,
        [&](TfmPesquisaGeralCtb& f) {
            f.bbPesquisa->click();
            EXPECT_EQ(f.stInformacao->panelText(1), "Registros Encontrados: 10");
        },
        ui::ModalResult::Cancel, r1, r2, r3, "hccodigo", "", "");

    // Also when the kind has no configuration.
    sInstrucaoSQLObrigatoria = "Where hcTipo = 'D'";
    // This call returns before any dialog is shown, yet it still has to use up the condition, or
    // the next lookup would inherit it.
    EXPECT_FALSE(SelecionaPesquisaGeralCtb(tpProduto, r1, r2, r3, "", "", ""));
    EXPECT_EQ(sInstrucaoSQLObrigatoria, "");
}

TEST_F(PesquisaGeralCtbTest, TheSupplierButtonWritesTheChosenName)
{
    // Gives the city a representative, so that the join below has a supplier name to show and to
    // search by.
    dm->Database1.execute("update AUGC1601 set REPRESENTANTE = '00002' where CODIGO = '0004'");
    // A configuration written here and passed straight to MontaPesquisa. The final 1 on the second
    // row gives that row its supplier button.
    const ConfiguracaoPesquisa cidades{tpCidade,
                                       "Pesquisa de Cidades",
                                       "AUGC1601",
                                       {"Left Outer Join Augc0501 Fornec On (Augc1601.representante=Fornec.fcod)"},
                                       {{"Cidade", "Nome", "S", 30, 0},
                                        {"Representante", "Fornec.Fnome", "S", 50, 1},
                                        {"Estado", "estado", "S", 2, 0}},
                                       {{"Codigo", "Código", 70}, {"nome", "Cidade", 250}, {"fnome", "Representante", 200}}};
    // The table structure stays owned here and is only lent to the dialog, so it has to live until
    // MontaPesquisa returns.
    auto estrutura = ug::AbreEstruturaTabela("AUGC1601");
    QString codigo, nome, extra = "x";
    driver.expectForm("fmPesquisaGeralCtb", [&](ui::Form& form) {
        auto& f = static_cast<TfmPesquisaGeralCtb&>(form);
        EXPECT_TRUE(f.sbPesq[1]->isVisibleTo(&f));
        // The edit is narrower than the 182 of the widest edits in the ISS dialog, which leaves
        // space for the button.
        EXPECT_EQ(f.mdCampo[1]->width(), 153);
        EXPECT_EQ(f.sbPesq[1]->toolTip(), "Pesquisar");
        EXPECT_FALSE(f.sbPesq[0]->isVisibleTo(&f));

        // Cancelled: the edit keeps its text.
        f.mdCampo[1]->setText("antes");
        // The inner form is queued from within the outer callback, before the click, because the
        // click does not return until the supplier search has closed.
        driver.expectForm("fmPesquisaGeral", [](ui::Form&) {}, ui::ModalResult::Cancel);
        f.sbPesq[1]->click();
        EXPECT_EQ(f.mdCampo[1]->text(), "antes");

        // The supplier is found by a part of its name, and the double click confirms it.
        driver.expectForm("fmPesquisaGeral", [](ui::Form& s) {
            auto* filtro = s.findChild<ui::Edit*>("edFiltro");
            filtro->setText("rápido");
            s.findChild<ui::DbGrid*>("dbgdPesquisa")->OnDblClick();
        }, ui::ModalResult::None);
        f.sbPesq[1]->click();
        EXPECT_EQ(f.mdCampo[1]->text(), "Transportes Rápido Sul Ltda");
        // The name written by the button is then used like typed text, against the joined column,
        // and leads back to the city changed above.
        f.bbPesquisa->click();
        EXPECT_EQ(columnOf(f.quConsulta, "NOME"), QStringList{"Joinville"});
        f.dbgdGeral->OnDblClick();
    }, ui::ModalResult::None);
    // The third output comes from the joined table, so returned columns are not limited to those
    // of the main table.
    EXPECT_TRUE(TfmPesquisaGeralCtb::MontaPesquisa(codigo, nome, extra, "codigo", "NOME", "FNOME", cidades,
                                                   estrutura.get()));
    EXPECT_EQ((QStringList{codigo, nome, extra}), (QStringList{"0004", "Joinville", "Transportes Rápido Sul Ltda"}));
}

TEST_F(PesquisaGeralCtbTest, TheExportThroughTheLoadedLibrary)
{
    using Seleciona = int(int, char*, int, char*, int, char*, int, const char*, const char*, const char*);
    // Looking the name up in the running process shows that it is exported unmangled. The cast is
    // unchecked, so the alias must repeat the exported signature: the kind, three buffers each
    // with its size, then the three column names.
    auto* seleciona = reinterpret_cast<Seleciona*>(dlsym(RTLD_DEFAULT, "SelecionaPesquisaGeralCtb"));
    ASSERT_NE(seleciona, nullptr);
    // Small buffers holding one letter each, so that both an untouched buffer and a cut text can
    // be seen.
    char codigo[8] = "c", descricao[10] = "d", extra[4] = "e";
    auto texts = [&] { return QStringList{codigo, QString::fromUtf8(descricao), extra}; };

    // A kind without configuration gives 0 and leaves the buffers alone, and so does the Escape
    // below.
    EXPECT_EQ(seleciona(tpProduto, codigo, 8, descricao, 10, extra, 4, "a", "b", "c"), 0);
    EXPECT_EQ(texts(), (QStringList{"c", "d", "e"}));

    driver.expectForm("fmPesquisaGeralCtb", [](ui::Form& f) { QTest::keyClick(&f, Qt::Key_Escape); },
                      ui::ModalResult::None);
    EXPECT_EQ(seleciona(tpCtbHistorico, codigo, 8, descricao, 10, extra, 4, "hccodigo", "hcdescricao", "hctipo"), 0);
    EXPECT_EQ(texts(), (QStringList{"c", "d", "e"}));

    // "Transferência entre contas" cut to 9 bytes, on a character boundary: 8.
    driver.expectForm("fmPesquisaGeralCtb", [](ui::Form& form) {
        auto& f = static_cast<TfmPesquisaGeralCtb&>(form);
        f.mdCampo[0]->setText("6");
        f.bbPesquisa->click();
        f.dbgdGeral->OnDblClick();
    }, ui::ModalResult::None);
    // A buffer of 10 leaves 9 bytes for text before the terminator. "Transfer" takes 8, and the
    // next letter needs two bytes in UTF-8, so it is dropped whole instead of being split.
    EXPECT_EQ(seleciona(tpCtbHistorico, codigo, 8, descricao, 10, extra, 4, "hccodigo", "hcdescricao", "hctipo"), 1);
    EXPECT_EQ(texts(), (QStringList{"6", "Transfer", "A"}));
    EXPECT_FALSE(fmPesquisaGeralCtb);
}
