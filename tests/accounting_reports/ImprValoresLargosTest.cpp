// Every accounting print at the largest amount its columns hold: a month whose
// entries are 999.999.999.999,99, whose sums pass it, over accounts of
// 60-character names, printed by every form and layout at each font size of the
// window. Each page is checked by the report engine's own measure of each
// printed field against its box: no text wider than its box, none drawn over
// another, none cut. Each amount column prints that largest amount whole, and a
// larger one prints "não cabe". The statements printed "Rápida" are read back
// as the character printer gets them, at amounts of 10 to 18 characters.
#include "Encaixe.h"
#include "ListagensFixture.h"
#include "Output.h"
#include "Statement.h"
#include "TextoRelatorio.h"
#include "uCTBRelatoriosNovosAcumulado.h"
#include "uCTBRelatoriosNovosComparativos.h"
#include "uCTBRelatoriosNovosLinhas.h"
#include "uImpBalancete.h"
#include "uImpBalanco.h"
#include "uImpDRE.h"
#include "uImprComum.h"
#include "uImprDiario.h"
#include "uImprMvtoCCus.h"
#include "uImprRazao.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string_view>

using namespace ctb::report;

namespace {

const char* const Maior = "999999999999.99";

// A name as long as the chart keeps it, in words.
QString NomeLongo(const QString& inicio)
{
    QString n = inicio;
    for (int i = 1; n.size() < 60; ++i)
        n += QStringLiteral(" FILIAL %1 DO ESTADO").arg(i);
    return n.left(60).trimmed();
}

// An amount as wide as a column holds, twelve digits before the cents, signed or
// not, after its caption if it has one.
bool Largo(const QString& texto)
{
    static const QRegularExpression largo(QStringLiteral("(^|\\s)-?\\d{3}(\\.\\d{3}){3},\\d{2}$"));
    return largo.match(texto.trimmed()).hasMatch();
}

class ImprValoresLargosTest : public ListagensFixture {
protected:
    void SetUp() override
    {
        ListagensFixture::SetUp();
        if (IsSkipped())
            return;
        dm->Database1.execute("update ACBC15PC set PCDESCRICAO = :d where PCTIPO = 'A' and PACODIGO = 1",
                              {{"d", NomeLongo("CONTA ANALITICA DE NOME LONGO")}});
        for (const char* c : {"3", "7", "10"})
            dm->Database1.execute("update ACBC15PC set PCDESCRICAO = :d where PCCODIGO = :c and PACODIGO = 1",
                                  {{"d", NomeLongo(QStringLiteral("CONTA %1").arg(c))}, {"c", c}});
        lancar(Maior);
        impressao.dDataInicial = QDate(2024, 3, 1);
        impressao.dDataFinal = QDate(2024, 3, 31);
    }

    // The entries at `valor`, and every month of both years stored. `diferenca`:
    // the cash takes in March a debit of the amount without its credit as well.
    void lancar(const char* valor, bool diferenca = false)
    {
        dm->Database1.execute("delete from ACBM19LC");
        // December closes with the amount in the bank, sold; February brings the
        // same into the cash, owed to the supplier.
        par(1, 4, 10, QDate(2023, 12, 11), valor, {"NF000002", 1, 9001, "VENDAS DO ANO"});
        par(1, 3, 7, QDate(2024, 2, 10), valor, {"NF000001", 1, 9001, "SALDO INICIAL"});
        // March: the cash pays and takes it back; the bank takes it from services;
        // the supplier and the cash move a cent more.
        par(1, 10, 3, QDate(2024, 3, 5), valor,
            {"NF123456", 12345, 9001, "VENDA DE MERCADORIAS COM UM HISTÓRICO LONGO QUE CONTINUA NA LINHA SEGUINTE"});
        par(1, 3, 10, QDate(2024, 3, 6), valor, {"NF123457", 12345, 9001, "RECEBIMENTO"});
        par(1, 4, 11, QDate(2024, 3, 7), valor, {"NF123458", 12346, 9002, "SERVIÇOS"});
        par(1, 7, 4, QDate(2024, 3, 8), "0.01", {"NF123459", 12347, 9002, "AJUSTE"});
        par(1, 3, 4, QDate(2024, 3, 9), "0.01", {"NF123460", 12347, 9002, "AJUSTE"});
        if (diferenca)
            dm->Database1.execute(
                "insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, "
                "PACODIGO) values ((select max(LCSEQUENCIA) + 1 from ACBM19LC), 3, :v, 0, '2024-03-10', 1)",
                {{"v", R(valor)}});
        dm->iEmpresaAtiva = 1;
        OpcoesSaldos o;
        for (QDate m(2023, 11, 1); m <= QDate(2024, 12, 1); m = m.addMonths(1))
            AtualizaSaldoContas(o, "00", m, m.addDays(m.daysInMonth() - 1), m);
    }

    static Document preparar(std::unique_ptr<Report> r)
    {
        r->setPrintDateTime(QDateTime(QDate(2026, 12, 15), QTime(10, 30)));
        return r->prepare();
    }

    void comparativo(bool dre, bool itg)
    {
        OpcoesComparativos c;
        c.rxspExercicio = 2024;
        if (dre)
            (itg ? GerarDREComparativoITG1000 : GerarDREComparativo)(
                demonstrativos, c, 1, 3, 1, {}, "2024", "DRE Comparativo", 0, 0, 0, {}, {}, "Reduzido", "Todos Lançamentos",
                "Todas as Contas", false);
        else
            (itg ? GerarBalancoComparativoITG1000 : GerarBalancoComparativo)(
                demonstrativos, c, 1, 1, 1, {}, "2024", "Balanço Comparativo", 0, 0, 0, {}, {}, "Reduzido",
                "Todos Lançamentos", "Todas as Contas");
        impressao.gradeITG1000 = itg;
        impressao.rxspExercicio = 2024;
    }

    struct Caso {
        const char* nome;
        std::function<Document()> imprimir;
        QStringList valores;  // the amount columns, each printing the largest amount somewhere
        // Some amount passes what its column holds and prints "não cabe" (the
        // income statement's columns at the design's size hold more at the
        // window's larger font).
        bool naoCabe = true;
        bool diferencas = false;  // ends with the differences of the period's entries
        bool nomesInteiros = true;  // the account names wrap rather than being cut
    };
    // Every statement form and layout, printed with the options the test set.
    std::vector<Caso> casosDemonstrativos()
    {
        const QStringList balancete{"rldbSldAnterior", "rldbMvtoDebito", "rldbMvtoCredito", "rldbSldAtual"};
        return {
            {"trial balance",
             [&] {
                 gerar("Balancete", 3, 1);
                 impressao.tipoRelatorio = 0;
                 VerificaSaltoGrupoContas(demonstrativos.cdsBalancete);
                 return preparar(FormBalancete(demonstrativos, impressao));
             },
             balancete,
             true,
             true},
            {"accumulated trial balance",
             [&] {
                 GerarBalanceteAcumulativo(demonstrativos, BalanceteFixture::opcoes, 1, 3, 1, {}, "2024", {}, {}, "Reduzido",
                                           "Todos Lançamentos", "Todas as Contas", 0, 0, 0, "Balancete Acumulativo");
                 impressao.tipoRelatorio = 1;
                 impressao.cbMes = "Março";
                 return preparar(FormBalancete(demonstrativos, impressao));
             },
             balancete,
             true,
             true},
            {"chart of accounts",
             [&] {
                 GerarPlanoContas(demonstrativos, ListagensFixture::opcoes, 1, {}, OrdemPlanoOrdenacao);
                 impressao.tipoRelatorio = 10;
                 return preparar(FormBalancete(demonstrativos, impressao));
             },
             {},
             false},
            {"balance sheet",
             [&] {
                 gerar("Balanço", 3, 1);
                 impressao.tipoRelatorio = 2;
                 return preparar(FormBalanco(demonstrativos, impressao));
             },
             balancete},
            {"comparative balance sheet",
             [&] {
                 comparativo(false, false);
                 impressao.tipoRelatorio = 3;
                 return preparar(FormBalanco(demonstrativos, impressao));
             },
             {"rldbSldAnterior", "rldbSldAtual"}},
            {"comparative balance sheet ITG 1000",
             [&] {
                 comparativo(false, true);
                 impressao.tipoRelatorio = 3;
                 return preparar(FormBalanco(demonstrativos, impressao));
             },
             {"rldbSldAnterior", "rldbSldAtual"}},
            {"accumulated income statement",
             [&] {
                 gerar("DRE Acumulativo", 1, 3);
                 impressao.tipoRelatorio = 5;
                 return preparar(FormDRE(demonstrativos, impressao, demonstrativos.sPeriodoIMPRESSAO_DRE_ACUMULATIVO));
             },
             {"rldbSldAcumulado"},
             false},
            {"comparative income statement",
             [&] {
                 comparativo(true, false);
                 impressao.tipoRelatorio = 6;
                 return preparar(FormDRE(demonstrativos, impressao, {}));
             },
             {"rldbSldAnterior", "rldbSldAcumulado"},
             false},
            {"comparative income statement ITG 1000",
             [&] {
                 comparativo(true, true);
                 impressao.tipoRelatorio = 6;
                 return preparar(FormDRE(demonstrativos, impressao, {}));
             },
             {"rldbSldAnterior", "rldbSldAcumulado"},
             false},
            {"management income statement, every column",
             [&] {
                 gerar("DRE Gerencial", 3, 1);
                 impressao.tipoRelatorio = 7;
                 impressao.ckImpPadraoDRE = false;
                 impressao.ckLetrasDRE = true;
                 return preparar(FormDRE(demonstrativos, impressao, {}));
             },
             {"rldbSldAtual", "rldbMovCredito", "rldbSldAcumulado"},
             false},
            {"management income statement",
             [&] {
                 gerar("DRE Gerencial", 3, 1);
                 impressao.tipoRelatorio = 7;
                 return preparar(FormDRE(demonstrativos, impressao, {}));
             },
             {"rldbSldAcumulado"},
             false},
            {"forecast",
             [&] {
                 gerar("Previsão", 3, 1);
                 impressao.tipoRelatorio = 11;
                 impressao.ckLetrasDRE = true;
                 return preparar(FormDRE(demonstrativos, impressao, {}));
             },
             {"rldbSldAtual"},
             false},
            {"forecast, every column",
             [&] {
                 gerar("Previsão", 3, 1);
                 impressao.tipoRelatorio = 11;
                 impressao.ckImpPadraoDRE = false;
                 return preparar(FormDRE(demonstrativos, impressao, {}));
             },
             {"rldbSldAtual", "rldbSldAcumulado"},
             false},
        };
    }

    OpcoesImpressao impressao;
    // The statements' datasets, which the trial balance's generators fill.
    DadosRelatorio& demonstrativos = BalanceteFixture::dados;
};

}  // namespace

TEST_F(ImprValoresLargosTest, EveryAmountColumnHoldsTheLargestAmountAndEveryFieldStandsWholeInItsBox)
{
    std::vector<Caso> casos = casosDemonstrativos();
    const std::vector<Caso> listagens = {
        {"ledger",
         [&] {
             razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}, 11);
             return preparar(FormRazao(dados, impressao));
         },
         {"rldbVlrDebito", "rldbVlrCredito", "rldbSldAtual", "rldbSldAnterior", "rlsmVlrDebito", "rlsmVlrCredito",
          "rldbSldFinal"}},
        {"ledger for a character printer",
         [&] {
             razao(3, QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}, 11);
             impressao.impressoraTexto = true;
             return preparar(FormRazao(dados, impressao));
         },
         {"rldbVlrDebito", "rldbVlrCredito", "rldbSldAtual"}},
        {"journal",
         [&] {
             diario(QDate(2024, 3, 1), QDate(2024, 3, 31));
             return preparar(FormDiario(dados, impressao));
         },
         {"rldbVlrDeb", "rldbVlrCred", "rlsmDebDia", "rlsmCredDia"}},
        {"cost-centre movement",
         [&] {
             centrosCusto(QDate(2024, 3, 1), QDate(2024, 3, 31));
             return preparar(FormMvtoCCus(dados, impressao));
         },
         {"rldbSaldoAnterior", "rldbVlrDeb", "rldbVlrCred", "rldbSaldoMvto", "rldbSaldo"}},
    };
    casos.insert(casos.end(), listagens.begin(), listagens.end());
    for (const char* fonte : {"Pequena", "Normal", "Grande"}) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + ", " + fonte);
            impressao = OpcoesImpressao{};
            impressao.dDataInicial = QDate(2024, 3, 1);
            impressao.dDataFinal = QDate(2024, 3, 31);
            impressao.cbTamFonte = fonte;
            const Document d = c.imprimir();
            ASSERT_GT(d.pageCount(), 0);
            const QStringList fora = test::Desencaixes(d);
            EXPECT_TRUE(fora.isEmpty()) << fora.join('\n').toStdString();
            for (const QString& objeto : c.valores) {
                QStringList impressos;
                for (const Page& p : d.pages)
                    impressos << p.textsOf(objeto);
                EXPECT_TRUE(std::any_of(impressos.begin(), impressos.end(), Largo))
                    << objeto.toStdString() << ": " << impressos.join(" | ").toStdString();
            }
            if (c.naoCabe) {
                EXPECT_TRUE(test::tudo(d).contains("não cabe")) << test::tudo(d).toStdString();
            }
        }
    }
}

// The text a character printer gets, read back against the page it was laid out
// from, whose every field the test above checks by the engine's measure.
namespace {

// The report's own lines (not the page's header and foot) hold 78 characters.
constexpr int LarguraLinha = 78;

// Where a text of the page prints in the text: its line, and the columns from
// its first character to the one after its last.
struct NoTexto {
    int linha, de, ate;
};
NoTexto noTexto(const Document& d, const Item& it)
{
    const auto coluna = [&](double x) { return int(std::floor((x - d.setup.leftMm) / ColunaTextoImpr + 0.5)); };
    const int n = int(it.text.size());
    const int de = it.align == Align::Right    ? coluna(it.rect.right()) - n
                   : it.align == Align::Center ? coluna(it.rect.center().x()) - n / 2
                                               : coluna(it.rect.left());
    return {int(std::floor((it.rect.top() - d.setup.topMm) / LinhaTextoImpr + 0.5)), std::max(de, 0),
            std::max(de, 0) + n};
}

// The statements' values and the titles over them.
const std::map<QString, QString> TituloDe = {
    {"rldbSldAnterior", "rllbSldAnterior"}, {"rldbMvtoDebito", "rllbMvtoDebito"},
    {"rldbMvtoCredito", "rllbMvtoCredito"}, {"rldbSldAtual", "rllbSldAtual"},
    {"rldbMovCredito", "rllbMovCredito"},   {"rldbSldAcumulado", "rllbSldAcumulado"},
    {"rldbPrevisao", "rllbPrevisao"},       {"rldbNivel", "rllbNivel"},
    {"rldbTipo", "rllbTipo"},               {"rldbOrdenacao", "rllbOrdenacao"},
    {"rldbCCusto", "rllbCCusto"},           {"rllbVlrDebitos", "rllbDebitos"},
    {"rllbVlrCreditos", "rllbCreditos"},    {"rllbVlrDiferencas", "rllbDiferencas"},
};
// A balance's side letter, right after it.
bool ladoDoSaldo(const Item& it) { return it.name.startsWith("rldbID"); }

// What of the text is not as its page: a text page more or less than the
// pages; a text not whole where its page puts it; a line of the report past its
// 78 characters; a value that does not end (a text column's value start) where
// its title does; two texts that meet on a line without a blank between them
// (but a side letter after its balance), or overlap. A line each.
QStringList ForaDoTexto(const Document& d)
{
    QStringList out;
    const QStringList paginas = toText(d).split(QStringLiteral("\n\f"));
    if (paginas.size() != d.pageCount())
        out << QStringLiteral("%1 text pages for %2 pages").arg(paginas.size()).arg(d.pageCount());
    for (int i = 0; i < std::min(int(paginas.size()), d.pageCount()); ++i) {
        const QStringList linhas = paginas[i].split(u'\n');
        const Page& p = d.pages[i];
        std::map<int, std::vector<std::pair<NoTexto, const Item*>>> porLinha;
        for (const Item* it : p.texts()) {
            const NoTexto l = noTexto(d, *it);
            const QString nome = QStringLiteral("page %1: %2 \"%3\"").arg(i + 1).arg(it->name, it->text);
            const QString linha = linhas.value(l.linha);
            // The text leaves out a line's trailing blanks (a blank side letter).
            if (linha.leftJustified(l.ate).mid(l.de, l.ate - l.de) != it->text)
                out << nome + QStringLiteral(" not at line %1, column %2: [%3]").arg(l.linha).arg(l.de).arg(linha);
            const bool relatorio = it->bandType == BandType::Detail || it->bandType == BandType::ColumnHeader ||
                                   it->bandType == BandType::Summary;
            if (relatorio && l.ate > LarguraLinha)
                out << nome + QStringLiteral(" past column %1: [%2]").arg(LarguraLinha).arg(linha);
            if (const auto t = TituloDe.find(it->name); t != TituloDe.end())
                if (const Item* titulo = p.find(t->second)) {
                    const NoTexto lt = noTexto(d, *titulo);
                    if (it->align == Align::Right ? lt.ate != l.ate : lt.de != l.de)
                        out << nome + QStringLiteral(" not under \"%1\": [%2]").arg(titulo->text, linha);
                }
            porLinha[l.linha].push_back({l, it});
        }
        for (auto& [linha, textos] : porLinha) {
            std::sort(textos.begin(), textos.end(), [](const auto& a, const auto& b) { return a.first.de < b.first.de; });
            for (std::size_t k = 1; k < textos.size(); ++k) {
                const auto& [a, itA] = textos[k - 1];
                const auto& [b, itB] = textos[k];
                if (b.de < a.ate || (b.de == a.ate && !ladoDoSaldo(*itB)))
                    out << QStringLiteral("page %1: \"%2\" and \"%3\" meet: [%4]")
                               .arg(i + 1)
                               .arg(itA->text, itB->text, linhas.value(linha));
            }
        }
    }
    return out;
}

}  // namespace

// The statements printed "Rápida" (and from the preview) on the characters of
// the text print, read back as the printer gets them, at amounts of 10 to 18
// characters ("123.456,78" to "999.999.999.999,99") and a month whose entries do
// not balance. Every figure whole where its column ends, under its title, its
// side letter right after it and a blank at least from anything else on its
// line; "não cabe" past the largest; the account names whole, wrapped over the
// lines they need; the pages the preview's, line for line.
TEST_F(ImprValoresLargosTest, EveryStatementPrintedAsTextKeepsEachFigureWholeInItsColumn)
{
    const struct {
        const char* valor;
        QString impresso;
    } valores[] = {{"123456.78", "123.456,78"},
                   {"1234567.89", "1.234.567,89"},
                   {"12345678.90", "12.345.678,90"},
                   {"123456789.01", "123.456.789,01"},
                   {"1234567890.12", "1.234.567.890,12"},
                   {"12345678901.23", "12.345.678.901,23"},
                   {Maior, "999.999.999.999,99"}};
    // Each account's code and name as the chart keeps them.
    std::map<QString, QString> contas;
    {
        db::Statement s(dm->Database1, "select PCCODIGO, PCDESCRICAO from ACBC15PC where PACODIGO = 1");
        s.execute();
        while (s.fetch())
            contas[s.value(0).asString()] = s.value(0).asString() + " - " + s.value(1).asString().trimmed();
    }
    std::vector<Caso> casos = casosDemonstrativos();
    casos.push_back({"trial balance, names cut",
                     [&] {
                         gerar("Balancete", 3, 1);
                         impressao.tipoRelatorio = 0;
                         impressao.ckQuebraDescCtaBalancete = false;
                         VerificaSaltoGrupoContas(demonstrativos.cdsBalancete);
                         return preparar(FormBalancete(demonstrativos, impressao));
                     },
                     {"rldbSldAnterior", "rldbMvtoDebito", "rldbMvtoCredito", "rldbSldAtual"},
                     true,
                     true,
                     false});
    static const QRegularExpression largo(QStringLiteral("(^|\\s)999\\.999\\.999\\.999,99[DC]?(\\s|$)"));
    for (const auto& v : valores) {
        lancar(v.valor, true);
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.nome) + ", " + v.valor);
            impressao = OpcoesImpressao{};
            impressao.dDataInicial = QDate(2024, 3, 1);
            impressao.dDataFinal = QDate(2024, 3, 31);
            impressao.impressoraTexto = true;
            const Document d = c.imprimir();
            ASSERT_GT(d.pageCount(), 0);
            const QString texto = toText(d);
            const QStringList fora = test::Desencaixes(d) + ForaDoTexto(d);
            EXPECT_TRUE(fora.isEmpty()) << fora.join('\n').toStdString() << "\n" << texto.toStdString();

            // Each name whole over its lines, or cut at its column when asked.
            for (const Page& p : d.pages) {
                QStringList partes;
                const auto inteiro = [&] {
                    if (partes.isEmpty())
                        return;
                    const QString nome = partes.join(' ');
                    const QString conta = contas[nome.section(" - ", 0, 0)];
                    if (c.nomesInteiros)
                        EXPECT_EQ(nome, conta);
                    else
                        EXPECT_TRUE(conta.startsWith(nome) && partes.size() == 1) << nome.toStdString();
                    partes.clear();
                };
                for (const Item* it : p.texts()) {
                    if (it->name != "rlmeConta")
                        continue;
                    if (it->line == 0)
                        inteiro();
                    partes << it->text.trimmed();
                }
                inteiro();
            }
            if (c.valores.isEmpty())
                continue;
            // This run's amount, whole, somewhere; the differences' own, which is that amount.
            const QRegularExpression figura("(^|\\s)" + QRegularExpression::escape(v.impresso) + "[DC]?(\\s|$)");
            EXPECT_TRUE(texto.contains(figura)) << v.impresso.toStdString();
            if (c.diferencas) {
                QStringList diferencas;
                for (const Page& p : d.pages)
                    diferencas << p.textsOf("rllbVlrDiferencas");
                EXPECT_EQ(diferencas, QStringList{v.impresso});
            }
            if (v.valor != std::string_view(Maior))
                continue;
            // The largest amount in each of its columns; a larger one "não cabe".
            for (const QString& objeto : c.valores) {
                QStringList impressos;
                for (const Page& p : d.pages)
                    impressos << p.textsOf(objeto);
                EXPECT_TRUE(std::any_of(impressos.begin(), impressos.end(), Largo))
                    << objeto.toStdString() << ": " << impressos.join(" | ").toStdString();
            }
            EXPECT_TRUE(texto.contains(largo));
            if (c.naoCabe)
                EXPECT_TRUE(texto.contains("não cabe"));
        }
    }
}

