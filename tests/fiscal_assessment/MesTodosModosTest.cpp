// One month in each conversion mode, for two companies: invoices converted (one
// of four-place items, a cancelled one, a denied one, returns valid, cancelled
// and denied, a service, a sale with IR and CSLL withheld), lines typed in the
// book (an exit of two lines, an entry, a transport document, a return, a
// purchase with ST), a service typed in the ISSQN window and book documents (an
// exit to another state, a transport entry); the second company's book typed
// and made of documents. Its SINTEGRA file, its GIA file and its balance, the
// ICMS, IPI and PIS/COFINS assessments with the deductions, the two ICMS/IPI,
// PIS/COFINS and ISSQN registers (totals, CFOP and state summaries), the
// consolidation by CST, the IR, CSLL, DIRF and adjudication statements and the
// ledger the "Livro Fiscal" routine posts all give the figures of the test's
// own SQL over the book lines that count: each row's amount to the cent, then
// summed; what a statement over items cannot hold is named before it prints.
#include "ArquivoSintegraFixture.h"
#include "ArquivosEntrega.h"
#include "FigurasDoMes.h"
#include "LFExportaGIAFixture.h"
#include "LFRelatoriosJanela.h"
#include "MesDigitado.h"

#include "Controls.h"
#include "DbControls.h"
#include "TavoCtb70.h"
#include "udmRelCTB.h"
#include "uJanelasRelatoriosFiscais.h"
#include "uLFExportaGIA.h"
#include "uLFRelatoriosApuracao.h"
#include "uLfMovIss1.h"

#include <QApplication>
#include <QTest>

#include <array>
#include <map>

using namespace ctb;
using namespace ctb::test;

namespace {

const QDate Hoje(2024, 4, 5);

// A book line counts unless it or its document is cancelled or the document
// (the line, without one) was denied.
const QString Conta = "coalesce(L.FMCANCELADO, 'N') <> 'S' and coalesce(L.TIPO_MOVIMENTO_ESC, '') <> 'C' "
                      "and coalesce(D.FMNFCANCELADO, 'N') <> 'S' "
                      "and coalesce(D.FMNFCODSITUACAO, L.FMCODSITUACAO, '') <> '04'";
// The lines of the company %1, with their document and their operation.
const QString Linhas = "from ALFM2001 L left join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO "
                       "left join AFVC0901 O on O.COD_OP = coalesce(nullif(L.OFCODIGOITEM, ''), L.OPERACAO) "
                       "where L.IAUX2 = %1 and ";
// What the ICMS and IPI statements leave out: services (by their operation, or
// a line of kind "ISS") and operations under neither tax.
const QString SemServicos = "coalesce(O.SERVICO, '') <> 'S' and (coalesce(O.OFENQUADRAICMS, '') <> 'N' or "
                            "coalesce(O.OFENQUADRAIPI, '') <> 'N') and coalesce(L.AUX1, '') <> 'ISS'";
// Each direction by its CFOP group, as every statement reads it.
const QString Entradas = "substring(L.CODIGO_FISCAL from 2 for 1) in ('1', '2', '3')";
const QString Saidas = "substring(L.CODIGO_FISCAL from 2 for 1) in ('5', '6', '7')";

// The warning of a statement over the book's items naming the documents whose tax it cannot hold.
QString foraDosItens(const QStringList& documentos, const QString& imposto)
{
    return QString("%1 documento(s) do período com %2 não estão neste relatório: %3. O livro fiscal não tem os itens "
                   "de documentos convertidos no modo clássico ou no modo por CFOP (nem de lançamentos feitos no "
                   "livro). Para incluí-los, converta o período no modo por item.")
        .arg(documentos.size())
        .arg(imposto, documentos.join("; "));
}

}  // namespace

class MesTodosModosTest : public ExportaGIATest<JanelaRelatoriosTest<ArquivoSintegraTest>> {
protected:
    void SetUp() override
    {
        ExportaGIATest<JanelaRelatoriosTest<ArquivoSintegraTest>>::SetUp();
        if (IsSkipped())
            return;
        fiscal_reports::RegistrarJanelasRelatoriosFiscais();
        fiscal_assessment::RegistrarRelatoriosApuracao();
        // The sample company, whose CNPJ and IE the layout check takes.
        empresaGIA(*dm, {.ie = "254.137.687", .cnpj = "34.567.891/0001-84",
                         .nome = "Serra Azul Comércio de Alimentos Ltda", .fone = "4832224150"});
        fx->operacao({.codigo = "201", .cfop = "02102", .tipo = "5"});
        fx->operacao({.codigo = "602", .cfop = "06102"});
        // A return of a sale: an entry operation of type "D".
        fx->operacao({.codigo = "121", .cfop = "01202", .tipo = "D"});
        operacao("121", {{"OFENQUADRAICMS", "A"}, {"COD_TRIB", "00"}, {"OFENQUADRAIPI", "A"}});
        // Services: the converted one's tax debited, the ISSQN window's (its operation "01") withheld.
        operacao("505", {{"OFCALCISSQN", "N"}});
        fx->operacao({.codigo = "01", .cfop = "05101", .servico = "S", .colunas = {{"OFCALCISSQN", "S"}}});
        fx->operacao({.codigo = "02", .cfop = "01933", .tipo = "5", .servico = "S", .colunas = {{"OFCALCISSQN", "S"}}});
        // A sale with IR and CSLL withheld.
        fx->operacao({.codigo = "507", .cfop = "05102",
                      .colunas = {{"OFENQUADRAICMS", "A"}, {"COD_TRIB", "00"}, {"OFENQUADRAIPI", "A"},
                                  {"OFCALCIRRF", "S"}, {"OFCALCCSLL", "S"}, {"OFIRRF", "1.5"}, {"OFCSLL", "1"}}});
        // The ledger's accounts: every operation's (its lines' and items'), the
        // customers' and the suppliers' (00001 also sends returns).
        fx->fornecedor({.codigo = "00001", .uf = "SC", .cnpj = "11.222.333/0001-81", .ie = "251.111.229"});
        dm->Database1.execute("update AFVC0901 set CTA_CONTABIL = 30");
        dm->Database1.execute("update AUGC0301 set CONTA_CONTABIL = '9'");
        dm->Database1.execute("update AUGC0501 set FCTACTB = '25'");
        // Company 2: company 1's record (its branch, its place) and the ledger's accounts.
        QStringList campos;
        db::Statement c(dm->Database1, "select trim(RDB$FIELD_NAME) from RDB$RELATION_FIELDS where "
                                       "RDB$RELATION_NAME = 'AUGC01PA' and RDB$FIELD_NAME <> 'PACODIGO'");
        c.execute();
        while (c.fetch())
            campos << c.value(0).asString();
        dm->Database1.execute(QString("insert into AUGC01PA (PACODIGO, %1) select 2, %1 from AUGC01PA where "
                                      "PACODIGO = 1")
                                  .arg(campos.join(", ")));
        dm->Database1.execute("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PACODIGO) select PCCODIGO, "
                              "PCDESCRICAO, PCTIPO, 2 from ACBC15PC where PACODIGO = 1 and PCCODIGO in (9, 25, 30)");
        dm->IBTransaction1().commitRetaining();
        dm->dDataProcessamento = QDate(2024, 3, 1);
    }
    void TearDown() override
    {
        delete frame::dmRelCTB;
        ExportaGIATest<JanelaRelatoriosTest<ArquivoSintegraTest>>::TearDown();
    }

    // A line typed in the book, without a book document, every amount `valor`;
    // `st` its substitution.
    void digitada(const char* numero, const char* emitente, const char* movimento, const char* cfop,
                  const char* modelo, const char* valor, const char* icms, int empresa = 1, const char* st = "0")
    {
        LinhaLivro l = linha(numero, emitente, movimento, cfop, valor, icms, 0,
                             {{"FMMODELO", modelo}, {"RBASE_SUBSTITUICAO", v(st) * Currency(5)}});
        l.empresa = empresa;
        l.substituicao = v(st);
        fx->linhaLivro(l);
    }
    // A book document and its lines, of the values given, each line the group of an item.
    void documento(const char* numero, const char* emitente, const char* movimento, const char* cfop,
                   const char* modelo, std::initializer_list<std::pair<const char*, const char*>> valores,
                   int empresa = 1)
    {
        const QDateTime dia(QDate(2024, 3, 12), QTime(0, 0));
        const int d = fx->documentoLivro({.operacao = movimento, .documento = numero, .emitente = emitente,
                                          .serie = "1", .modelo = modelo,
                                          .indEmitente = QString(movimento) == "S" ? "0" : "1",
                                          .dataDocumento = dia.date(), .dataMovimento = dia.date(),
                                          .colunas = {{"FMNFAPURACAO", "A"}, {"MELOCAL", "01"}}});
        int grupo = 0;
        for (const auto& [valor, icms] : valores) {
            LinhaLivro l = linha(numero, emitente, movimento, cfop, valor, icms, d);
            l.grupo = ++grupo;
            l.empresa = empresa;
            fx->linhaLivro(l);
            fx->itemLivro({.documento = d, .grupo = grupo, .cfop = cfop, .valor = v(valor),
                           .colunas = {{"MEITCFOP", l.operacao}, {"PRCODIGO", "1001"}, {"FMITCONTACONTABIL", 30},
                                       {"FMITICMSBASE", v(valor)},
                                       {"FMITICMSVALOR", v(icms)}, {"FMITICMSISENTO", v(valor)},
                                       {"FMITICMSOUTRAS", v(valor)}, {"FMITIPIBASE", v(valor)},
                                       {"FMITIPIVALOR", v(icms)}, {"FMITIPIISENTO", v(valor)},
                                       {"FMITIPIOUTRAS", v(valor)}, {"FMITVALORMERCADORIAS", v(valor)},
                                       {"FMITVALORSERVICOS", Currency()}, {"FMITPISBASE", v(valor)},
                                       {"FMITPISVALOR", v(icms)}, {"FMITCOFINSBASE", v(valor)},
                                       {"FMITCOFINSVALOR", v(icms)}}});
        }
    }
    // The month's operation of each CFOP.
    static QString operacaoDe(const QString& cfop)
    {
        return std::map<QString, QString>{{"05102", "501"}, {"06102", "602"}, {"01102", "101"}, {"02102", "201"},
                                          {"01202", "121"}}
            .at(cfop);
    }
    static LinhaLivro linha(const char* numero, const char* emitente, const char* movimento, const char* cfop,
                            const char* valor, const char* icms, int documento, Colunas colunas = {})
    {
        colunas.emplace_back("ESTADO", QString(cfop).startsWith("06") ? "PR" : "SC");
        colunas.emplace_back("CODIGO_CONTABIL", 30);
        // PIS and COFINS: the value as base, the ICMS as tax.
        for (const char* base : {"FMPISBC", "FMCOFINSBC"})
            colunas.emplace_back(base, v(valor));
        for (const char* imposto : {"FMPISVLR", "FMCOFINSVLR"})
            colunas.emplace_back(imposto, v(icms));
        return {.documento = documento, .cfop = cfop, .movimento = movimento, .valor = v(valor),
                .data = QDate(2024, 3, 12), .base = v(valor), .icms = v(icms), .outras = v(valor),
                .numero = numero, .emitente = emitente, .operacao = operacaoDe(cfop),
                .dataMovimento = QDate(2024, 3, 12), .serie = "1", .filial = "01", .isento = v(valor),
                .baseIpi = v(valor), .ipi = v(icms), .isentoIpi = v(valor), .outrasIpi = v(valor),
                .colunas = colunas};
    }

    // March: an exit and an entry of four-place items, a cancelled exit, a
    // denied exit and a return, converted in the mode; an exit typed as two
    // lines of 10,006 and 20,007 (30,00 and ICMS 3,00 in the registers' cents),
    // an entry typed as one line of 0,005 (0,00), a transport document typed as
    // 15,005; and two book documents, an exit to another state of 7,0099 and
    // 3,0051 and a transport entry of 5,005 twice.
    void marco()
    {
        nota({.documento = "000501", .cliente = "00001", .total = v("36.6688"),
              .itens = {ItemNota{.produto = "1001",
                                 .total = v("33.3349"),
                                 .colunas = {{"ICMS_ITEM", v("17")}, {"MEITBASEICMS", v("33.3349")},
                                             {"MEITVALORICMS", v("5.6669")}, {"MEITBASEIPI", v("33.3349")},
                                             {"IPI_ITEM", v("10")}, {"TOTAL_IPI_ITEM", v("3.3339")}}}}},
             {{"MEMODELO", "55"}, {"TOTAL_PRODUTOS", v("33.3349")}, {"BCI", v("33.3349")},
              {"TOTAL_ICMS", v("5.6669")}, {"TOTAL_IPI", v("3.3339")}, {"RBCIIPI", v("33.3349")}});
        nota({.documento = "000502", .cliente = "00010", .operacao = "101", .entradaSaida = "E", .total = v("10.005"),
              .itens = {ItemNota{.produto = "1002",
                                 .total = v("10.005"),
                                 .colunas = {{"ICMS_ITEM", v("12")}, {"MEITBASEICMS", v("10.005")},
                                             {"MEITVALORICMS", v("1.2006")}}}}},
             {{"MEMODELO", "55"}, {"BCI", v("10.005")}, {"TOTAL_ICMS", v("1.2006")}});
        for (const auto& [numero, coluna, valor] :
             {std::tuple{"000503", "OPERACAOP", "CA"}, std::tuple{"000504", "MEDENEGADO", "S"}})
            nota({.documento = numero, .cliente = "00001", .total = v("40"), .itens = {item("1001", "40", "17")}},
                 {{"MEMODELO", "55"}, {"BCI", v("40")}, {"TOTAL_ICMS", v("6.8")}, {coluna, QString(valor)}});
        nota({.documento = "000505", .cliente = "00001", .operacao = "121", .entradaSaida = "E", .total = v("12.3456"),
              .itens = {item("1001", "12.3456", "17")}},
             {{"MEMODELO", "55"}, {"BCI", v("12.3456")}, {"TOTAL_ICMS", v("2.0987")}});
        digitada("000511", "00001", "S", "05102", "55", "10.006", "1.006");
        digitada("000511", "00001", "S", "05102", "55", "20.007", "2.007");
        digitada("000512", "00010", "E", "01102", "55", "0.005", "0.005");
        digitada("000513", "00001", "S", "05102", "57", "15.005", "1.005");
        documento("000521", "00002", "S", "06102", "55", {{"7.0099", "0.8419"}, {"3.0051", "0.3609"}});
        documento("000522", "00010", "E", "02102", "57", {{"5.005", "0.6006"}, {"5.005", "0.6006"}});

        // Returns beside 000505: cancelled, denied, and one typed.
        for (const auto& [numero, total, coluna, valor] :
             {std::tuple{"000506", "200", "OPERACAOP", "CA"}, std::tuple{"000507", "50", "MEDENEGADO", "S"}})
            nota({.documento = numero, .cliente = "00001", .operacao = "121", .entradaSaida = "E", .total = v(total),
                  .itens = {item("1001", total, "17")}},
                 {{"MEMODELO", "55"}, {"BCI", v(total)}, {"TOTAL_ICMS", v(total) * v("0.17")}, {coluna, QString(valor)}});
        digitada("000514", "00001", "E", "01202", "55", "40", "0.4");
        // A service: its tax on the line in the classic modes, on its item by item.
        nota({.documento = "000531", .cliente = "00001", .operacao = "505", .total = v("200"),
              .itens = {ItemNota{.produto = "S001",
                                 .total = v("200"),
                                 .colunas = {{"ISSQN_ITEM", v("2")}, {"MEITBASEISSQN", v("200")},
                                             {"MEITVALORISSQN", v("4")}, {"MEITVALORBRUTOSERVICO", v("200")}}}}},
             {{"MEMODELO", "55"}, {"TOTAL_PRODUTOS", Currency()}, {"MEVALORSERVICO", v("200")},
              {"METOTALISSQN", v("4")}});
        // A sale with 30,00 of IR and 20,00 of CSLL withheld, on its item.
        nota({.documento = "000532", .cliente = "00001", .operacao = "507", .total = v("2000"),
              .itens = {ItemNota{.produto = "1001",
                                 .total = v("2000"),
                                 .colunas = {{"ICMS_ITEM", v("17")}, {"MEITBASEICMS", v("2000")},
                                             {"MEITVALORICMS", v("340")}, {"MEITBASEIRRF", v("2000")},
                                             {"MEITIR", v("30")}, {"MEITIRSUB", v("30")}, {"MEITCSLL", v("20")}}}}},
             {{"MEMODELO", "55"}, {"BCI", v("2000")}, {"TOTAL_ICMS", v("340")}});
        // A purchase typed with ST 34,00.
        digitada("000541", "00010", "E", "01102", "55", "234", "2", 1, "34");
    }

    // Company 2's month, typed and made of documents: an exit, a return, a
    // purchase with ST, a service taken (as the ISSQN window keeps it: base,
    // rate and withheld tax in OUTRAS_IPI, ALIQ_ICMS and VALOR_IPI) and an exit
    // document of two items.
    void marcoEmpresa2()
    {
        digitada("000611", "00001", "S", "05102", "55", "500", "85", 2);
        digitada("000612", "00001", "E", "01202", "55", "25", "4.25", 2);
        digitada("000613", "00010", "E", "01102", "55", "120", "12", 2, "12");
        fx->linhaLivro({.cfop = "01933", .movimento = "E", .valor = v("150"), .empresa = 2, .tipo = QString("ISS"),
                        .data = QDate(2024, 3, 12), .numero = "00615", .emitente = "00010", .operacao = "02",
                        .dataMovimento = QDate(2024, 3, 12), .filial = "01", .outrasIpi = v("150"),
                        .colunas = {{"ALIQ_ICMS", v("3")}, {"VALOR_IPI", v("4.5")}, {"CODIGO_CONTABIL", 30},
                                    {"ESTADO", "SP"}}});
        documento("000621", "00002", "S", "06102", "55", {{"80.0049", "9.6"}, {"20", "2.4"}}, 2);
    }

    // A service taken, typed in the ISSQN window: 300,00 at 2 %, its tax withheld 6,00.
    void servicoNaJanela()
    {
        DigitarServicoISSQN();
        ASSERT_EQ(scalar("select count(*) from ALFM2001 where NUMERO_DOCUMENTO = '00551' and AUX1 = 'ISS' and "
                         "OUTRAS_IPI = 300 and VALOR_IPI = 6 and ALIQ_ICMS = 2")
                      .asInt(),
                  1);
    }

    // The test's own figures: the lines that count, by `chave`, each column to
    // the cent then summed, as the reports print them.
    std::map<QString, QStringList> figuras(const QString& chave, const QStringList& colunas, const QString& onde)
    {
        return figurasDoLivro(dm->Database1, chave, colunas, Linhas.arg(empresa) + Conta + " and " + onde);
    }
    Currency figura(const QString& coluna, const QString& onde)
    {
        return scalar("select coalesce(sum(trunc(L." + coluna + ", 2)), 0) " + Linhas.arg(empresa) + Conta + " and " +
                      onde)
            .asCurrency();
    }
    // The same over the items of the book documents whose lines count.
    Currency figuraItens(const QString& coluna, const QString& onde)
    {
        return scalar("select coalesce(sum(trunc(I." + coluna + ", 2)), 0) from ALFM20IT I join ALFM20NF D on "
                      "D.FMNFCODIGO = I.FMNFCODIGO left join AFVC0901 O on O.COD_OP = I.MEITCFOP where exists (select "
                      "1 from ALFM2001 L where L.FMNFCODIGO = D.FMNFCODIGO and L.FMAGRUPA = I.FMAGRUPA and L.IAUX2 = " +
                      QString::number(empresa) + " and " + Conta + ") and " + onde)
            .asCurrency();
    }
    // The service tax of the "ISS" lines that count by the CFOP groups given: a
    // book document's service items, a line without one whole (the ICMS
    // columns of a conversion, else the ISSQN window's OUTRAS_IPI and
    // VALOR_IPI); base, then the tax debited and the tax withheld by the line's operation.
    QStringList issqn(const QString& grupos)
    {
        const QString onde = " where L.IAUX2 = " + QString::number(empresa) + " and " + Conta +
                             " and L.AUX1 = 'ISS' and substring(L.CODIGO_FISCAL from 2 for 1) in (" + grupos + ")";
        const QString sql =
            "select coalesce(sum(trunc(B, 2)), 0), coalesce(sum(iif(O.OFCALCISSQN = 'S', 0, trunc(V, 2))), 0), "
            "coalesce(sum(iif(O.OFCALCISSQN = 'S', trunc(V, 2), 0)), 0) from (select L.OPERACAO OP, "
            "I.FMITBASEISSQN B, I.FMITVALORISSQN V from ALFM2001 L join ALFM20NF D on D.FMNFCODIGO = L.FMNFCODIGO "
            "join ALFM20IT I on I.FMNFCODIGO = D.FMNFCODIGO and I.FMAGRUPA = L.FMAGRUPA" + onde +
            " and I.FMITVALORSERVICOS > 0 union all select L.OPERACAO, coalesce(nullif(L.BASE_CALCULO, 0), "
            "L.OUTRAS_IPI, 0), coalesce(nullif(L.VL_ICMS, 0), L.VALOR_IPI, 0) from ALFM2001 L left join ALFM20NF D "
            "on D.FMNFCODIGO = L.FMNFCODIGO" + onde + " and D.FMNFCODIGO is null) S left join AFVC0901 O on "
            "O.COD_OP = S.OP";
        db::Statement s(dm->Database1, sql);
        s.execute();
        EXPECT_TRUE(s.fetch());
        return {textoValor(s.value(0).asCurrency()), textoValor(s.value(1).asCurrency()),
                textoValor(s.value(2).asCurrency())};
    }

    // A report of March through the window, its lines blanks collapsed.
    QStringList relatorio(const QString& chave, std::initializer_list<int> opcoes = {})
    {
        return simplificadas(pesquisar(chave, opcoes));
    }
    static QStringList valores(const QStringList& linhas, const QString& rotulo, int n = 0)
    {
        return valoresDaLinha(linhas, rotulo, n);
    }
    static std::map<QString, QStringList> totaisPorUF(const QStringList& linhas) { return totaisPorUFImpressos(linhas); }
    static std::map<QString, QStringList> subtotais(const QStringList& linhas, const QString& rotulo, int n)
    {
        return subtotaisImpressos(linhas, rotulo, n);
    }
    // The "Livro Fiscal" routine of the monthly routines window, item by item,
    // every kind and movement of branch 01 in March into lot `lote`; `naoImportadas`:
    // it lists lines that do not count.
    void livroFiscal(int lote, bool naoImportadas)
    {
        dm->GravarConfigEmpresa("LFOPERACAOITEM", "O");
        ::ShowJanelaCtb("fmCtbRotinaMensal");
        ui::Form* f = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == "fmCtbRotinaMensal" && w->isVisible())
                f = dynamic_cast<ui::Form*>(w);
        ASSERT_NE(f, nullptr);
        f->findChild<ui::PageControl*>("pcRotinas")->setActivePage(f->findChild<ui::TabSheet*>("tsImportacaoLFiscal"));
        f->findChild<ui::DateEdit*>("mdLFInicio")->setDate(QDate(2024, 3, 1));
        f->findChild<ui::DateEdit*>("mdLFFinal")->setDate(QDate(2024, 3, 31));
        f->findChild<ui::Edit*>("edLFLoteDestino")->setText(QString::number(lote));
        f->findChild<ui::Edit*>("edLFFilial")->setText("01");
        f->findChild<ui::ComboBox*>("cbTipoImpostos")->setItemIndex(2);
        f->findChild<ui::ComboBox*>("cbLFMovimento")->setItemIndex(2);
        if (naoImportadas)
            driver.expectLongText("Linhas do livro fiscal não importadas");
        driver.expectWarning("Operação efetuada com sucesso!");
        f->findChild<ui::Button*>("bbExecutar")->click();
        driver.verify();
        f->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The active company's statements of March against the test's own SQL.
    void conferir(bool porItem)
    {
        const QString entradas = Entradas, saidas = Saidas;
        const QString icmsEntradas = entradas + " and " + SemServicos, icmsSaidas = saidas + " and " + SemServicos;

        // The ICMS and IPI assessments: credits, debits and the balance due,
        // services left out.
        std::map<QString, QStringList> apuracoes;
        for (const auto& [chave, coluna] : {std::pair{"Apuração > ICMS", "VL_ICMS"}, {"Apuração > IPI", "VALOR_IPI"}}) {
            SCOPED_TRACE(chave);
            const QStringList apuracao = apuracoes[chave] = relatorio(chave);
            const Currency credito = figura(coluna, icmsEntradas), debito = figura(coluna, icmsSaidas);
            EXPECT_EQ(valores(apuracao, "Créditos Por Entradas:").value(0), textoValor(credito));
            EXPECT_EQ(valores(apuracao, "Débitos Por Saídas:").value(0), textoValor(debito));
            EXPECT_EQ(valores(apuracao, "Saldo Devedor a Recolher do Mês:").value(0), textoValor(credito - debito));
        }
        const Currency C = figura("VL_ICMS", icmsEntradas), D = figura("VL_ICMS", icmsSaidas);
        ASSERT_GT(D, C);

        // The GIA file: by CFOP, the lines that count but services (accounting
        // value, base, ICMS, exempt), and C, D and the balance in its header,
        // which is the ICMS assessment's.
        std::map<QString, QStringList> porCFOP =
            figuras("substring(L.CODIGO_FISCAL from 2 for 4)", {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO"},
                    SemServicos);
        esperarExportacao("Não", fiscal_reports::ArquivoGIA(Hoje));
        fiscal_reports::ContextoRelatorio ctx;
        ctx.relatorio = "Apuração > GIA";
        ctx.serieCupom = "RZ";
        fiscal_reports::ExportarDadosGIA(ctx, {QDate(2024, 3, 1), QDate(2024, 3, 31)}, Hoje);
        driver.verify();
        const QStringList gia = linhasCrLf(lerArquivo(fiscal_reports::ArquivoGIA(Hoje)));
        std::map<QString, QStringList> daGia;
        for (const QString& l : gia)
            if (posicoes(l, 31, 33) == "X01" || posicoes(l, 31, 33) == "X05")
                for (int i = 0; i < 4; ++i)
                    daGia[posicoes(l, 37, 40)] << textoValor(Currency::fromRaw(
                        posicoes(l, 41 + 13 * i, 53 + 13 * i).toLongLong() * 100));
        EXPECT_EQ(daGia, porCFOP);
        ASSERT_FALSE(gia.isEmpty());
        const auto cents = [](const QString& campo) { return Currency::fromRaw(campo.toLongLong() * 100); };
        EXPECT_EQ(cents(posicoes(gia[0], 44, 58)), C);
        EXPECT_EQ(cents(posicoes(gia[0], 149, 163)), D);
        EXPECT_EQ(cents(posicoes(gia[0], 330, 344)), D - C);
        const QStringList& icms = apuracoes["Apuração > ICMS"];
        EXPECT_EQ(cents(posicoes(gia[0], 330, 344)), dinheiro(valores(icms, "Débitos Por Saídas:").value(0)) -
                                                         dinheiro(valores(icms, "Créditos Por Entradas:").value(0)));
        EXPECT_EQ(cents(posicoes(gia.last(), 49, 61)), D - C);

        // The PIS/COFINS assessment: each tax's credits, debits and balance due;
        // then the deductions: the returns the entries' register counts (the
        // company's, neither cancelled nor denied, typed ones too) and the base.
        // The deductions' option stands after the SPED box's own when that box is ticked.
        const QStringList pisCofins =
            relatorio("Apuração > PIS/COFINS", {fm().ckGravarSaldosTranspSPED->isChecked() ? 3 : 2});
        for (const auto& [rotulo, figuras] :
             {std::pair{"Créditos Por Entradas:", std::pair{figura("FMPISVLR", entradas), figura("FMCOFINSVLR", entradas)}},
              {"Débitos Por Saídas:", {figura("FMPISVLR", saidas), figura("FMCOFINSVLR", saidas)}},
              {"Saldo Devedor a Recolher:",
               {figura("FMPISVLR", entradas) - figura("FMPISVLR", saidas),
                figura("FMCOFINSVLR", entradas) - figura("FMCOFINSVLR", saidas)}}})
            EXPECT_EQ(valores(pisCofins, rotulo).mid(0, 2),
                      (QStringList{textoValor(figuras.first), textoValor(figuras.second)}))
                << rotulo;
        const Currency devolucoes = figura("VALOR_CONTABIL", entradas + " and O.TIPO_OP = 'D'");
        ASSERT_GT(devolucoes, Currency());
        EXPECT_EQ(valores(pisCofins, "(-) Devoluções").value(0), textoValor(devolucoes));
        // The sales' IPI and ICMS deducted are those the ICMS and IPI statements count.
        const QString vendas = saidas + " and O.TIPO_OP in ('1', '2', '4', '7', '8')";
        const QString impostos = vendas + " and " + SemServicos;
        EXPECT_EQ(valores(pisCofins, "(-) ICMS Sobre Vendas").value(0), textoValor(figura("VL_ICMS", impostos)));
        EXPECT_EQ(valores(pisCofins, "(=) Base PIS/COFINS com Deduções").value(0),
                  textoValor(figura("VALOR_CONTABIL", vendas) - figura("VALOR_IPI", impostos) -
                             figura("RICMS_SUBSTITUICAO", impostos) - figura("VL_ICMS", impostos) - devolucoes));

        // The registers: the exits' totals, and both registers' summaries by
        // CFOP and by state (accounting value, base, ICMS).
        const QStringList livroSaidas = relatorio("Livros > Saída > ICMS/IPI", {0});
        EXPECT_EQ(valores(livroSaidas, "Total ICMS R$"),
                  (QStringList{textoValor(figura("BASE_CALCULO", icmsSaidas)), textoValor(D),
                               textoValor(figura("VL_ISENTO", icmsSaidas)), textoValor(figura("VL_OUTRAS", icmsSaidas))}));
        const QStringList livroEntradas = relatorio("Livros > Entrada > ICMS/IPI", {0});
        for (const auto& [livro, lado] : {std::pair{&livroSaidas, icmsSaidas}, {&livroEntradas, icmsEntradas}}) {
            EXPECT_EQ(subtotais(*livro, "CFOP: ", 3),
                      figuras("L.CODIGO_FISCAL", {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS"}, lado));
            EXPECT_EQ(subtotais(*livro, "UF: ", 3),
                      figuras("L.ESTADO", {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS"}, lado));
        }
        // The entries' totals lines (every amount of the month is positive, so
        // each counts as a whole).
        for (const auto& [rotulo, coluna] :
             {std::pair{"Geral R$", "VALOR_CONTABIL"}, {"Total ICMS: 1 R$", "VL_ICMS"}, {"Total ICMS: 2 R$", "VL_ISENTO"},
              {"Total ICMS: 3 R$", "VL_OUTRAS"}, {"Total IPI: 1 R$", "VALOR_IPI"}, {"Total IPI: 2 R$", "ISENTO_IPI"},
              {"Total IPI: 3 R$", "OUTRAS_IPI"}})
            EXPECT_EQ(valores(livroEntradas, rotulo).value(0), textoValor(figura(coluna, icmsEntradas))) << rotulo;

        // The PIS/COFINS registers: their totals lines, their summaries by CFOP
        // and, with "Resumo por UF/CFOP", their totals by state.
        const QStringList pisCofinsColunas = {"VALOR_CONTABIL", "FMPISBC", "FMPISVLR", "FMCOFINSBC", "FMCOFINSVLR"};
        for (const bool entrada : {true, false}) {
            const QString chave = entrada ? "Livros > Entrada > PIS/COFINS" : "Livros > Saída > PIS/COFINS";
            const QString& lado = entrada ? entradas : saidas;
            SCOPED_TRACE(chave.toStdString());
            const QStringList porCFOP = relatorio(chave), porUF = relatorio(chave, {entrada ? 1 : 0});
            if (entrada) {
                EXPECT_EQ(valores(porCFOP, "Geral R$").value(0), textoValor(figura("VALOR_CONTABIL", lado)));
                EXPECT_EQ(valores(porCFOP, "Total PIS: R$").value(0), textoValor(figura("FMPISVLR", lado)));
                EXPECT_EQ(valores(porCFOP, "Total COFINS: R$").value(0), textoValor(figura("FMCOFINSVLR", lado)));
            } else {
                EXPECT_EQ(valores(porCFOP, "Total PIS R$"),
                          (QStringList{textoValor(figura("FMPISBC", lado)), textoValor(figura("FMPISVLR", lado))}));
                EXPECT_EQ(valores(porCFOP, "Total COFINS R$"),
                          (QStringList{textoValor(figura("FMCOFINSBC", lado)), textoValor(figura("FMCOFINSVLR", lado))}));
            }
            EXPECT_EQ(subtotais(porCFOP, "CFOP: ", 5), figuras("L.CODIGO_FISCAL", pisCofinsColunas, lado));
            EXPECT_EQ(totaisPorUF(porUF), figuras("L.ESTADO", pisCofinsColunas, lado));
        }
        // The consolidation by CST: its subtotals (a line of five amounts alone)
        // add up to the month's PIS and COFINS bases and values, both sides.
        std::array<Currency, 4> porCST{};
        for (const QString& l : relatorio("Consolidação > PIS/COFINS por CST"))
            if (const QStringList v = valoresImpressos(l); v.size() == 5 && v.join(' ') == l)
                for (int i = 0; i < 4; ++i)
                    porCST[i] += dinheiro(v[i + 1]);
        QStringList cst, doMes;
        for (const Currency& c : porCST)
            cst << textoValor(c);
        for (const char* coluna : {"FMPISBC", "FMCOFINSBC", "FMPISVLR", "FMCOFINSVLR"})
            doMes << textoValor(figura(coluna, "1 = 1"));
        EXPECT_EQ(cst, doMes);

        // The ISSQN registers: base, tax debited and tax withheld of every
        // service, converted or typed in the ISSQN window.
        for (const auto& [chave, grupos] : {std::pair{"Livros > Saída > ISSQN", "'5', '6', '7'"},
                                            {"Livros > Entrada > ISSQN", "'1', '2', '3'"}}) {
            SCOPED_TRACE(chave);
            EXPECT_EQ(valores(relatorio(chave), "Total ISSQN R$"), issqn(grupos));
        }
        EXPECT_EQ(issqn("'1', '2', '3', '5', '6', '7'"),
                  empresa == 1 ? (QStringList{"500,00", "4,00", "6,00"}) : (QStringList{"150,00", "0,00", "4,50"}));

        // IR, CSLL and the DIRF: by item, their figures; a line without items
        // (converted in another mode, typed) named before the statement prints.
        const QString ir = "000532 série 1, modelo 55, emitente 00001, operação 507";
        const bool conversaoSemItens = empresa == 1 && !porItem;
        for (const auto& [chave, imposto, coluna] :
             {std::tuple{"Apuração > IR", "IR", "FMITIRVALOR"}, {"Apuração > CSLL", "CSLL", "FMITCSLLVALOR"}}) {
            SCOPED_TRACE(chave);
            if (conversaoSemItens)
                driver.expectWarning(foraDosItens({ir}, imposto));
            const QStringList r = relatorio(chave);
            EXPECT_EQ(driver.pending(), 0u);
            const Currency esperado =
                figuraItens(coluna, "substring(I.FMITCFOP from 2 for 1) in ('5', '6', '7')");
            EXPECT_EQ(valores(r, "TOTAIS", 1).value(2), textoValor(esperado));
        }
        EXPECT_EQ(figuraItens("FMITIRVALOR", "1 = 1"), porItem && empresa == 1 ? v("30") : Currency());
        QStringList retidos;
        if (conversaoSemItens)
            retidos << ir;
        retidos << (empresa == 1 ? "00551, emitente 00010, operação 01" : "00615, emitente 00010, operação 02");
        driver.expectWarning(foraDosItens(retidos, "impostos retidos"));
        const QStringList dirf = relatorio("Outros > DIRF");
        EXPECT_EQ(driver.pending(), 0u);
        EXPECT_EQ(valores(dirf, "Total IRRF:").value(1),
                  textoValor(figuraItens("FMITVALORIRRF", "coalesce(D.FMNFINDOPERACAO, '') <> 'E' and "
                                                          "(O.OFCALCIRRF = 'S' or O.OFCALCINSS = 'S' or O.OFCALCCOFINS = "
                                                          "'S' or O.OFCALCCSLL = 'S' or O.OFCALCPIS = 'S' or "
                                                          "O.OFCALCISSQN = 'S')")));

        // The adjudication works by the product: a purchase typed with its ST is named.
        driver.expectWarning(foraDosItens(
            {empresa == 1 ? "000541 série 1, modelo 55, emitente 00010, operação 101"
                          : "000613 série 1, modelo 55, emitente 00010, operação 101"},
            "ICMS ST"));
        relatorio("Apuração > Adjudicação de Crédito de ICMS por Subst.");
        EXPECT_EQ(driver.pending(), 0u);
    }

    int empresa = 1;
};

TEST_F(MesTodosModosTest, TheFilesTheAssessmentsAndTheRegistersGiveTheSameFiguresInEveryMode)
{
    int lote = 700;
    for (const char* modo : {"O", "", "S"}) {
        SCOPED_TRACE(std::string("mode \"") + modo + "\"");
        dm->AtivarEmpresa(1);
        limpar();
        dm->Database1.execute("delete from ALFM20IT");
        dm->Database1.execute("delete from ALFM20NF");
        dm->Database1.execute("delete from AUGC80SPSLTR");
        marco();
        servicoNaJanela();
        dm->GravarConfigEmpresa("LFOPERACAOITEM", modo);
        // The bases kept at four places where the item-level mode keeps them.
        converter([](TfmLFConversao& w) {
            w.ckNaoValidaSPED->setChecked(true);
            w.CkNaoArredondaValorABNT->setChecked(true);
        });
        fmLFConversao->Close();
        marcoEmpresa2();
        // Four-place rows in the month, whatever the mode.
        ASSERT_GT(contar("select count(*) from ALFM2001 where VALOR_CONTABIL <> trunc(VALOR_CONTABIL, 2)"), 0);

        const bool porItem = QString(modo) == "O";
        const QStringList linhas = gerar({QString(porItem ? "4" : "8") + SemItens});

        const QStringList r50 = doTipo(linhas, "50"), r70 = doTipo(linhas, "70");
        EXPECT_EQ(arquivo(r50, 46, 52, {{122, 125}, {57, 69}, {70, 82}, {83, 95}, {96, 108}, {109, 121}}),
                  livro(", L.ALIQ_ICMS", {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS"}, false));
        EXPECT_EQ(arquivo(doTipo(linhas, "51"), 44, 50, {{54, 66}, {67, 79}, {80, 92}, {93, 105}}),
                  livro(QString(), {"VALOR_CONTABIL", "VALOR_IPI", "ISENTO_IPI", "OUTRAS_IPI"}, false,
                        " having sum(trunc(L.BASE_CALCULO_IPI, 2)) > 0"));
        EXPECT_EQ(arquivo(r70, 46, 52, {{56, 68}, {69, 82}, {83, 96}, {97, 110}, {111, 124}}),
                  livro(QString(), {"VALOR_CONTABIL", "BASE_CALCULO", "VL_ICMS", "VL_ISENTO", "VL_OUTRAS"}, true));
        // The file builds no record 53.
        EXPECT_EQ(doTipo(linhas, "53"), QStringList());
        // The typed exit of 10,006 and 20,007: 30,00 and ICMS 3,00; the entry of 0,005: 0,00.
        for (const QString& l : r50) {
            if (posicoes(l, 46, 51) == "000511")
                EXPECT_EQ(posicoes(l, 57, 69) + posicoes(l, 83, 95), "00000000030000000000000300");
            if (posicoes(l, 46, 51) == "000512")
                EXPECT_EQ(posicoes(l, 57, 121), QString(65, '0'));
        }

        // Records 54: each item's amounts in cents; a service item's line is no record 50.
        QStringList itens;
        db::Statement s(dm->Database1,
                        "select lpad(trim(D.MEDOCUMENTO), 6, '0'), trunc(I.FMITVALORMERCADORIAS, 2) + "
                        "trunc(I.FMITVALORSERVICOS, 2), trunc(I.FMITVALORDESCONTO, 2), trunc(I.FMITICMSBASE, 2), "
                        "trunc(I.FMITICMSSTBASE, 2), trunc(I.FMITIPIVALOR, 2) from ALFM20IT I join ALFM20NF D on "
                        "D.FMNFCODIGO = I.FMNFCODIGO where D.FMNFCANCELADO <> 'S' and coalesce(D.FMNFCODSITUACAO, '') <> '04' "
                        "and D.FMNFMODELO <> '57' and exists (select 1 from ALFM2001 L where L.FMNFCODIGO = "
                        "I.FMNFCODIGO and L.FMAGRUPA = I.FMAGRUPA and L.IAUX2 = 1 and coalesce(L.AUX1, '') <> 'ISS')");
        s.execute();
        while (s.fetch()) {
            QStringList campos{s.value(0).asString()};
            for (int i = 1; i < 6; ++i)
                campos << centavos(s.value(i).asCurrency());
            itens << campos.join(' ');
        }
        itens.sort();
        QStringList r54;
        for (const QString& l : doTipo(linhas, "54")) {
            QStringList campos{posicoes(l, 22, 27)};
            for (const auto& [de, ate] : {std::pair{63, 74}, {75, 86}, {87, 98}, {99, 110}, {111, 122}})
                campos << centavos(posicoes(l, de, ate));
            r54 << campos.join(' ');
        }
        r54.sort();
        EXPECT_EQ(r54, itens);
        EXPECT_EQ(r54.size(), porItem ? 6 : 2);

        // Records 88: exits less entries, each declared line's cents.
        QStringList saldo;
        for (const QString& l : doTipo(linhas, "88"))
            if (posicoes(l, 12, 15) == "1500")
                saldo << posicoes(l, 30, 42);
        const Currency esperado =
            scalar("select sum(iif(coalesce(D.FMNFINDOPERACAO, L.TIPO_MOVIMENTO_ESC) = 'S', 1, -1) * "
                   "trunc(L.VALOR_CONTABIL, 2)) " + Linhas.arg(1) + Conta + " and coalesce(L.AUX1, '') <> 'ISS'")
                .asCurrency();
        EXPECT_EQ(saldo, QStringList{centavos(esperado).rightJustified(13, '0')});

        for (const int e : {1, 2}) {
            SCOPED_TRACE("company " + std::to_string(e));
            empresa = e;
            // The company changed as the main program changes it: its windows opened again.
            if (frame::fmLFRelatorios64)
                frame::fmLFRelatorios64->Close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            dm->AtivarEmpresa(e);
            dm->dDataProcessamento = QDate(2024, 3, 1);
            conferir(porItem);
            // The ledger "Livro Fiscal" posts item by item, whatever mode wrote the
            // lines: every line that counts, typed ones too, as the registers count it.
            livroFiscal(++lote, e == 1);
            EXPECT_EQ(scalar("select coalesce(sum(LCVALORDEBITO), 0) from ACBM19LC where PACODIGO = :e and LCLOTE = :l "
                             "and LCMOVIMENTOTIPO = 'LF'",
                             {{"e", e}, {"l", lote}})
                          .asCurrency(),
                      figura("VALOR_CONTABIL", "L.FILIAL = '01' and L.TIPO_MOVIMENTO_ESC in ('E', 'S')"));
        }
    }
}

// A document in the book twice (its book document, and a line typed for it
// after): the SINTEGRA file, whose records of it would be repeated, is refused
// naming it, and the book registers name it before they are written.
TEST_F(MesTodosModosTest, ADocumentInTheBookTwiceIsNamedBeforeTheFileAndTheRegisters)
{
    documento("000601", "00001", "S", "05102", "55", {{"40", "6.8"}});
    digitada("000601", "00001", "S", "05102", "55", "40", "6.8");
    const QString emDobro = "Documento(s) duas vezes no livro fiscal (convertido e também lançado no livro, ou "
                            "convertido em dois modos), contado(s) duas vezes nos totais: 000601 série 1, modelo 55, "
                            "emitente 00001, operação 501. Exclua o lançamento a mais e gere de novo.";
    TfmLFSintegra64& w = sintegra();
    driver.expectError(emDobro + " Arquivo não gerado.");
    w.btnExpTXT->click();
    EXPECT_EQ(driver.pending(), 0u);
    EXPECT_FALSE(QFile::exists(caminho()));
    for (const char* livro : {"Livros > Saída > ICMS/IPI", "Livros > Entrada > ICMS/IPI"}) {
        driver.expectWarning(emDobro);
        relatorio(livro);
        EXPECT_EQ(driver.pending(), 0u) << livro;
    }
}
