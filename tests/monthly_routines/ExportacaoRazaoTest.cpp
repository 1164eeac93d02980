// Every export that writes accounting lines, over the months whose entries come
// from every road that posts them, read back account by account by each
// layout's field positions: each account's debits and credits in a month's file
// are the month's, as read here by SQL, and every line keeps its fields.

#include "ArquivoTextoFixture.h"
#include "ContasAnaliticas.h"
#include "CorrelacionadosFixture.h"
#include "ExportacaoFixture.h"
#include "FluxoCaixaFixture.h"
#include "LinhasLidas.h"
#include "uCtbLancamento.h"
#include "uCtbRotinaMensalImportarTexto.h"
#include "uExportacaoFixa.h"

#include <QMap>

namespace {

const QString kSucessoRotina = QStringLiteral("Operação efetuada com sucesso!");
// The export runs on 2 April 2024, the server's clock too.
const QDateTime kAgoraMes(QDate(2024, 4, 2), QTime(8, 0, 0));
const QString kCarimboMes = QStringLiteral("020424_080000");
// A month as typed in the export's period and as the books' condition.
struct Mes {
    const char* nome;
    QString de, ate;
    QString condicao;
};
const Mes kMarco{"March", "01/03/24", "31/03/24", "LCDATALANCAMENTO between '2024-03-01' and '2024-03-31'"};
const Mes kAbril{"April", "01/04/24", "30/04/24", "LCDATALANCAMENTO between '2024-04-01' and '2024-04-30'"};
const QString kMeses = QStringLiteral("LCDATALANCAMENTO between '2024-03-01' and '2024-04-30'");
// The histories the journal-entry window posts hold every separator a layout
// uses, a quote, a line break and a tab.
const QString kHistoricoAluguel = QStringLiteral("Aluguel, parc. 1; ref. 03|2024 \"A\"\r\nfim\tok");
const QString kHistoricoVenda = QStringLiteral("Venda; balc\u00e3o, \"B\" | 2\tvia\nsegue");

// The figures of the documents the registers leave out (the fiscal-book
// import's denied and cancelled lines, the detailed import's denied and
// cancelled invoices, the billing import's denied invoice), which no other row
// of the month carries.
const QStringList kForaDosRegistros{"801.01", "1002.02", "5.03",  "201.11", "20.11", "2.11",
                                    "60.11",  "202.22",  "20.22", "2.22",   "60.22", "301.33"};

// An account's debits and credits.
struct Movimento {
    Currency debito, credito;
};
using Contas = QMap<qint64, Movimento>;

// A line of a file as its layout reads: the debited and credited accounts (0:
// none) and the amount.
struct Lida {
    qint64 debito = 0, credito = 0;
    Currency valor;
};

void lancar(Contas& contas, const Lida& l)
{
    if (l.debito > 0)
        contas[l.debito].debito += l.valor;
    if (l.credito > 0)
        contas[l.credito].credito += l.valor;
}

// A file read: each account's debits and credits, and the amounts its lines carry.
struct Arquivo {
    Contas contas;
    QList<Currency> valores;
    void ler(const Lida& l)
    {
        lancar(contas, l);
        valores << l.valor;
    }
    // The figures of the documents the registers leave out that a line carries.
    QStringList foraDosRegistros() const
    {
        QStringList out;
        for (const Currency& v : valores)
            for (const QString& f : kForaDosRegistros)
                if (v == *Currency::parse(f.toStdString()) && !out.contains(f))
                    out << f;
        return out;
    }
};

QString numero(Currency v) { return QString::fromStdString(v.rounded(2, RoundMode::HalfAwayFromZero).toString()); }

// "account D debits C credits", one per account that moved, by account.
QStringList porConta(const Contas& contas)
{
    QStringList out;
    for (auto it = contas.begin(); it != contas.end(); ++it)
        if (!it->debito.isZero() || !it->credito.isZero())
            out << QStringLiteral("%1 D %2 C %3").arg(it.key()).arg(numero(it->debito), numero(it->credito));
    return out;
}

// Layouts 6 and 7 mark no side: "account movement", debits and credits together.
QStringList movimentoPorConta(const Contas& contas)
{
    QStringList out;
    for (auto it = contas.begin(); it != contas.end(); ++it)
        if (!(it->debito + it->credito).isZero())
            out << QStringLiteral("%1 %2").arg(it.key()).arg(numero(it->debito + it->credito));
    return out;
}

// The fields of a line split by its separator; "1234.50" or "-12.34" as an amount.
QByteArrayList campos(const QByteArray& linha, char separador) { return linha.split(separador); }
Currency ponto(const QByteArray& t) { return Currency::parse(t.trimmed().toStdString()).value_or(Currency()); }
Currency virgula(const QByteArray& t) { return ptbr::parseCurrency(QString::fromLatin1(t.trimmed())).value_or(Currency()); }
qint64 conta(const QByteArray& t) { return t.trimmed().toLongLong(); }
QByteArray campoFixo(const QByteArray& linha, int posicao, int largura) { return linha.mid(posicao - 1, largura); }

}  // namespace

// March 2024 of company 1, emptied first with April, posted by every road that
// posts entries, each into lots of its own:
// - the journal-entry window: two equal bills, debit 52 against 5, 100,00
//   (lot 600, apportioned below); a sale, 9 against 38, 250,00 (lot 610); an
//   entry without contra-account, debit 21 of 35,00 (lot 611), their histories
//   holding the layouts' separators, quotes, line breaks and tabs; and a sale of
//   31/03, 9 against 38, 180,00 (lot 612), whose debit row is then moved to
//   01/04 answering "Não" to updating its contra-entry: a posting over two months;
// - the correlated-entries window: debit 12 of 100,00 against credits 21 of
//   60,00 and 24 of 40,00 (lot 620);
// - the fiscal-book import of the first half (lot 700): a sale, a denied
//   document, a cancelled one whose line is not flagged, and a line flagged
//   cancelled;
// - the detailed fiscal-book import of the second half (the next free lot): a
//   sale, a denied invoice and a cancelled one;
// - the billing import of the month's exits (lot 710): a sale and a denied invoice;
// - the cash flow: a supplier paid from the bank, a customer's receipt in cash
//   and a transfer from the cash to the bank (lot 50);
// - titles: a payable without withholding (lot 900) and one with a withholding
//   (lot 901);
// - the text import in row mode, a line per side of a posting (38 debit
//   100,02; 5 credit 50,01 twice) and two identical lines (9 debit 8,00 against
//   5) (lot 800), two lines mirroring each other (lot 802), and in pair mode two
//   identical lines (lot 801);
// - a Domínio file of four batches (lots 1 to 4): separate debit and credit
//   lines; a debit and a credit of 50,00; a line naming both accounts; and that
//   line between a debit line and a credit line;
// - the apportionment of lot 600 at 50 % into lot 601;
// - the month-end transfer of the result balances into lot 910.
// Every account goes out under its own number as export code.
class ExportacaoRazaoTest : public FluxoCaixaFixture {
protected:
    void SetUp() override
    {
        FluxoCaixaFixture::SetUp();
        if (IsSkipped())
            return;
        DefinirRelogioExportacao([] { return kAgoraMes; });
        DefinirRelogioServidor([] { return kAgoraMes; });
        ug::DefinirMostrarArquivo([this](const QString& arquivo) { mostrados << arquivo; });
        dm->dDataProcessamento = QDate(2024, 3, 1);
        exec("delete from ACBM19LCRE r where r.PACODIGO = 1 and exists (select 1 from ACBM19LC l where l.PACODIGO = 1 "
             "and l.LCSEQUENCIA = r.LCCODIGO and l." + kMeses + ")");
        exec("delete from ACBM19LC where PACODIGO = 1 and " + kMeses);
        contasDoFluxo();
        exec("update ACBC15PC set PCCODIGOEXPORTACAO = PCCODIGO where PACODIGO = 1");
        exec("update ACBC15PC set PCRATEIO = 'S' where PACODIGO = 1 and PCCODIGO = 52");
        commit();

        janelaDeLancamentos();
        grupoCorrelacionado();
        livroFiscal();
        livroDetalhado();
        faturamento();
        fluxoDeCaixa();
        titulos();
        arquivoTexto();
        ImportarDominio(driver, dir.filePath("dominio.txt"), QDate(2024, 3, 21),
                        {{{"0000021", "", "40,00", "Lote A"}, {"0000012", "", "60,00", "Lote B"},
                          {"", "0000024", "100,00", "Lote C"}},
                         {{"0000012", "", "50,00", "Lote D"}, {"", "0000024", "50,00", "Lote E"}},
                         {{"0000012", "0000024", "30,00", "Lote F"}},
                         {{"0000021", "", "40,00", "Lote G"}, {"0000012", "0000024", "30,00", "Lote H"},
                          {"", "0000024", "40,00", "Lote I"}}});
        rateio();
        transferencia();

        // Each road posted.
        const QList<int> lotes{600, 610, 611, 612, 620, 700, loteDetalhado, 710, 50, 900, 901, 800, 801, 802,
                               1,   2,   3,   4,   601, 910};
        for (int lote : lotes)
            EXPECT_GT(scalar("select count(*) from ACBM19LC where PACODIGO = 1 and LCLOTE = :l and " + kMarco.condicao,
                             {{"l", lote}})
                          .asInt(),
                      0)
                << lote;
    }
    void TearDown() override
    {
        if (ledger::fmCtbLancamento)
            ledger::fmCtbLancamento->Close();
        DefinirRelogioExportacao(nullptr);
        DefinirRelogioServidor(nullptr);
        ug::DefinirMostrarArquivo(nullptr);
        FluxoCaixaFixture::TearDown();
    }

    TfmCtbRotinaMensal& janela(ui::TabSheet* TfmCtbRotinaMensal::*aba)
    {
        ShowJanelaCtb("fmCtbRotinaMensal");
        TfmCtbRotinaMensal& f = ctb::test::Aberta(fmCtbRotinaMensal);
        f.pcRotinas->setActivePage(f.*aba);
        return f;
    }
    void executar(TfmCtbRotinaMensal& f, const QString& mensagem)
    {
        driver.expectWarning(mensagem);
        f.bbExecutar->click();
        driver.verify();
    }

    void janelaDeLancamentos()
    {
        ShowJanelaCtb("fmCtbLancamento");
        db::Query& q = data().quCtbLanc;
        const struct {
            QDate dia;
            int conta, contra;
            const char* valor;
            int lote;
            const char* documento;
            QString historico;
        } entradas[] = {
            {QDate(2024, 3, 5), 52, 5, "100,00", 600, "", kHistoricoAluguel},
            {QDate(2024, 3, 5), 52, 5, "100,00", 600, "", kHistoricoAluguel},
            {QDate(2024, 3, 6), 9, 38, "250,00", 610, "NF610", kHistoricoVenda},
            {QDate(2024, 3, 6), 21, 0, "35,00", 611, "", kHistoricoVenda},
            {QDate(2024, 3, 31), 9, 38, "180,00", 612, "NF612", kHistoricoVenda},
        };
        for (const auto& e : entradas) {
            q.append();
            q.fieldByName("LCDATALANCAMENTO").setValue(e.dia);
            q.fieldByName("PCCODIGO").setValue(e.conta);
            q.fieldByName("LCCONTRAPARTIDA").setValue(e.contra);
            q.fieldByName("LCVALORDEBITO").setValue(*ptbr::parseCurrency(e.valor));
            q.fieldByName("LCLOTE").setValue(e.lote);
            q.fieldByName("LCDOCUMENTO").setValue(e.documento);
            q.fieldByName("LCHISTORICO").setValue(e.historico);
            // The rent account asks for its cost centre.
            q.fieldByName("CCCODIGO").setValue(1);
            q.post();
        }
        // The last sale's own row (the debit) goes over the month end, its contra-entry stays.
        q.edit();
        q.fieldByName("LCDATALANCAMENTO").setValue(QDate(2024, 4, 1));
        // The company's lot of the day comes with the new date: the sale's own is typed back.
        q.fieldByName("LCLOTE").setValue(612);
        q.fieldByName("LCDOCUMENTO").setValue("NF612");
        driver.expectQuestion("Deseja atualizar o lançamento de contra partida?", "Não");
        q.post();
        driver.verify();
        EXPECT_EQ(scalar("select count(*) from ACBM19LC where PACODIGO = 1 and LCLOTE = 612 and ((PCCODIGO = 9 and "
                         "LCDATALANCAMENTO = '2024-04-01') or (PCCODIGO = 38 and LCDATALANCAMENTO = '2024-03-31'))")
                      .asInt(),
                  2);
        ledger::fmCtbLancamento->Close();
    }
    void grupoCorrelacionado()
    {
        data();
        auto* w =
            static_cast<ledger::TfmCtbLancamentoCorrelacionados*>(ledger::InstanciaCtbLancamentoCorrelacionados());
        const QDate dia(2024, 3, 7);
        correlacionados_teste::registrar(*w, driver, {{12, "100", "0", dia, "Compra rateada", 620}},
                                         {{21, "0", "60", dia, "Compra rateada", 620},
                                          {24, "0", "40", dia, "Compra rateada", 620}});
        w->Close();
    }
    // A sale document of customer C0001, series 1, with the columns given.
    int documentoDeVenda(const QString& numero, const QString& cancelado, const QString& situacao)
    {
        test::DocumentoLivro d;
        d.operacao = "S";
        d.documento = numero;
        d.emitente = "C0001";
        d.serie = "1";
        d.cancelado = cancelado;
        if (!situacao.isEmpty())
            d.colunas = {{"FMNFCODSITUACAO", situacao}};
        return fx->documentoLivro(d);
    }
    void livroFiscal()
    {
        livroComParceiros();
        contasDoLivroFiscal();
        linha("S", "C0001", "10", "000100");
        linha("S", "C0001", "801.01", "000101", "501", "1", documentoDeVenda("000101", "N", "04"));
        linha("S", "C0001", "1002.02", "000102", "501", "1", documentoDeVenda("000102", "S", {}));
        exec("update ALFM2001 set FMCANCELADO = 'S' where CODIGO = :c",
             {{"c", linha("S", "C0001", "5.03", "000103")}});
        commit();
        TfmCtbRotinaMensal& f = abrirLivroFiscal("01/03/24", "15/03/24", "700");
        // By ascending value, each with its reason.
        driver.expectLongText(QString::fromUtf8("Linhas do livro fiscal não importadas (3):\n"
                                                "Documento 000103, série 1: cancelada.\n"
                                                "Documento 000101, série 1: denegada.\n"
                                                "Documento 000102, série 1: cancelada."));
        executar(f, kSucessoRotina);
    }
    void livroDetalhado()
    {
        livroDetalhadoConfigurado();
        const QDate dia(2024, 3, 20);
        documento("S", "C0001", "501", "000200", "1", dia);
        const QString nota = "(select FMNFCODIGO from ALFM2001 where CODIGO = :c)";
        // The figures of the two left out, found in no other row of the month.
        const struct {
            const char* numero;
            const char* marca;
            const char *valor, *icms, *pis, *custo;
        } fora[] = {{"000201", "FMNFCODSITUACAO = '04'", "201.11", "20.11", "2.11", "60.11"},
                    {"000202", "FMNFCANCELADO = 'S'", "202.22", "20.22", "2.22", "60.22"}};
        for (const auto& d : fora) {
            const int codigo = documento("S", "C0001", "501", d.numero, "1", dia);
            exec(QStringLiteral("update ALFM20NF set %1 where FMNFCODIGO = ").arg(d.marca) + nota, {{"c", codigo}});
            exec("update ALFM20IT set FMITVALORCONTABIL = :v, FMITICMSVALOR = :i, FMITPISVALOR = :p, FMITCUSTOMEDIO = "
                 ":m where FMNFCODIGO = " + nota,
                 {{"c", codigo}, {"v", *Currency::parse(d.valor)}, {"i", *Currency::parse(d.icms)},
                  {"p", *Currency::parse(d.pis)}, {"m", *Currency::parse(d.custo)}});
        }
        commit();
        TfmCtbRotinaMensal& f = abrirLivroDetalhado("16/03/24", "31/03/24");
        loteDetalhado = f.EdLoteDet->text().toInt();
        f.bbPesquisar->click();
        driver.verify();
        executar(f, QString::fromUtf8("Operação realizada com sucesso\rDocumento 000201, série 1: denegada.\r"
                                      "Documento 000202, série 1: cancelada.\r"));
    }
    // The sale's operation 501 on account 36 against the customer's 9.
    void faturamento()
    {
        exec("update AFVC0901 set CTA_CONTABIL = 36 where COD_OP = '501'");
        test::ContasAnaliticas(dm->Database1, {36});
        for (const auto& [numero, total, denegado] :
             {std::tuple{"000300", "310,00", ""}, {"000301", "301,33", "S"}}) {
            test::Nota n;
            n.documento = numero;
            n.cliente = "C0001";
            n.data = n.dataSaida = QDate(2024, 3, 22);
            n.total = *ptbr::parseCurrency(total);
            n.colunas = {{"MEDENEGADO", QString::fromLatin1(denegado)}};
            fx->nota(n);
        }
        commit();
        TfmCtbRotinaMensal& f = janela(&TfmCtbRotinaMensal::tsImportacaoFaturamento);
        f.mdFatInicial->setStoredText("01/03/24");
        f.mdFatFinal->setStoredText("31/03/24");
        f.edFatLote->setText("710");
        f.rgFatTipo->setItemIndex(0);
        driver.expectLongText(QString::fromUtf8("Documentos do faturamento não importados (1):\n"
                                                "Documento 000301, série 1: denegada."));
        executar(f, kSucessoRotina);
    }
    void fluxoDeCaixa()
    {
        FluxoCaixaFixture::par(1, "000020", "000030", "01", QDate(2024, 3, 10), "D1", "150");
        FluxoCaixaFixture::par(3, "000010", "000040", "01", QDate(2024, 3, 11), "D2", "70");
        FluxoCaixaFixture::par(5, "000010", "000020", "01", QDate(2024, 3, 12), "TR1", "300");
        commit();
        TfmCtbRotinaMensal& f = abrir();
        f.edImpLocalDest->setText("50");
        FluxoCaixaFixture::executar(f, 6);
    }
    void titulos()
    {
        titulosComParceiros();
        titulo({});
        Titulo retido;
        retido.numero = "0000002";
        retido.liquido = "850,00";
        titulo(retido);
        retencao(false, 1, "150,00", "S", "0000002");
        // The titles' tab is made with the window.
        fmCtbRotinaMensal->Close();
        importarTitulos(abrirTitulos(false, true, "01", "900"), 1);
        importarTitulos(abrirTitulos(false, false, "01", "901"), 3);
    }
    void arquivoTexto()
    {
        TfmCtbRotinaMensal& f = janela(&TfmCtbRotinaMensal::tsCtbImportarTXT);
        f.pcRotinas->OnChange();
        test::LayoutTexto(f);
        auto linha = [](const char* conta, const char* debito, const char* credito, const char* contra,
                        const char* historico) {
            test::LinhaTexto l;
            l.data = "180324";
            l.conta = conta;
            l.debito = debito;
            l.credito = credito;
            l.contra = contra;
            l.historico = historico;
            return l;
        };
        const test::LinhaTexto tarifa = linha("9", "800", "0", "5", "Tarifa bancaria");
        const struct {
            bool umaLinha;
            const char* lote;
            QList<test::LinhaTexto> linhas;
        } arquivos[] = {
            {false, "800",
             {linha("38", "10002", "0", "5", "Venda em partes"), linha("5", "0", "5001", "38", "Venda em partes"),
              linha("5", "0", "5001", "38", "Venda em partes"), tarifa, tarifa}},
            {false, "802",
             {linha("5", "2000", "0", "33", "Troca de caixa"), linha("33", "0", "2000", "5", "Troca de caixa")}},
            {true, "801", {tarifa, tarifa}},
        };
        for (const auto& a : arquivos) {
            AbaTexto(f).CkLancamentoUmaLinha->setChecked(a.umaLinha);
            driver.expectWarning(QStringLiteral("Nº de lançamentos Convertidos: %1").arg(a.linhas.size()));
            ImportarCtbTexto(f, test::ArquivoTexto(a.linhas, dir.filePath("texto.txt")), a.lote, false);
            driver.verify();
        }
    }
    void rateio()
    {
        TfmCtbRotinaMensal& f = janela(&TfmCtbRotinaMensal::tsRateioDespesas);
        f.edRatLoteOrigem->setText("600");
        f.edRatFilialOrigem->setText("1");
        f.edRatLoteDestino->setText("601");
        f.edRatFilialDestino->setText("1");
        f.edRatPercentual->setValue(Currency(50));
        f.edRatData->setDate(QDate(2024, 3, 25));
        executar(f, kSucessoRotina);
    }
    void transferencia()
    {
        for (const auto& [contaResultado, saldo] : {std::pair{38, "500"}, {52, "-300"}})
            exec("insert into ACBC21SC (PCCODIGO, PACODIGO, MOMOEDA, SCPERIODO, SCSALDOANTERIOR, SCSALDOATUAL, "
                 "SCVALORDEBITO, SCVALORCREDITO) values (:c, 1, '00', '2024-03-01', 0, :a, 0, 0)",
                 {{"c", contaResultado}, {"a", *Currency::parse(saldo)}});
        commit();
        TfmCtbRotinaMensal& f = janela(&TfmCtbRotinaMensal::tsTransf);
        f.mdTraDataInicio->setStoredText("03/24");
        f.cbTraDRE->setItemIndex(0);
        f.edTraLote->setText("910");
        executar(f, kSucessoRotina);
    }

    // Company 1's movements of the month by account, read here from the rows.
    Contas razao(const Mes& mes, const QString& condicao = "1 = 1", const db::Params& p = {})
    {
        db::Statement s(dm->Database1, "select PCCODIGO, coalesce(sum(LCVALORDEBITO), 0), "
                                       "coalesce(sum(LCVALORCREDITO), 0) from ACBM19LC where PACODIGO = 1 and " +
                                           mes.condicao + " and " + condicao + " group by PCCODIGO");
        s.setParams(p);
        s.execute();
        Contas out;
        while (s.fetch())
            out[s.value(0).asInt()] = {s.value(1).asCurrency(), s.value(2).asCurrency()};
        return out;
    }
    QString exportado(const QString& pasta, const QString& nome) const
    {
        return dir.filePath("sistema/" + pasta + "/" + nome);
    }
    QString exportado(const QString& base) const
    {
        return exportado("ctb_exportacao", base + kCarimboMes + ".txt");
    }
    // "Gerar TXT" with the layout over the month and the lot typed; its messages
    // already expected.
    void gerar(const Mes& mes, QRadioButton* TfmCtbRotinaMensal::*botao, const QString& lote = {})
    {
        TfmCtbRotinaMensal& f = janela(&TfmCtbRotinaMensal::tsCtbExportarTXT);
        (f.*botao)->setChecked(true);
        f.mdEXPDataINI->setText(mes.de);
        f.mdEXPDataFIN->setText(mes.ate);
        f.edExpLote->setText(lote);
        f.edExpFilial->setText({});
        QTest::mouseClick(f.btnExpTXT, Qt::LeftButton);
        driver.verify();
    }
    // The file's lines read into accounts.
    Arquivo ler(const QString& arquivo, const std::function<Lida(const QByteArray&)>& linha)
    {
        Arquivo a;
        if (!QFile::exists(arquivo)) {
            ADD_FAILURE() << "no file " << arquivo.toStdString();
            return a;
        }
        for (const QByteArray& l : linhasDe(lerBytes(arquivo)))
            a.ler(linha(l));
        return a;
    }
    // Layout 2 over the month and the lot, as its answers are offered: the postings
    // of its "03" records, or, when it refuses, the list shown ("account|contra-
    // account|reason|rows|sequences" per row) and no file.
    struct Dominio {
        Arquivo arquivo;
        QStringList recusadas;
        bool escrito = false;
    };
    Dominio dominio(const Mes& mes, const QString& lote, bool recusa)
    {
        const QString arquivo = exportado("ExpLanc");
        QFile::remove(arquivo);
        for (const char* p : {"Informe o Código da Empresa.", "Informe o Tipo de Exportação.", "Informe o Sistema.",
                              "Informe o código da filial ou matriz na dominio."})
            driver.expectInputDefault(QString::fromUtf8(p));
        // Every account has its export code: the user is asked, then the file is
        // written or the list shown.
        driver.expectInputDefault(QString::fromUtf8("Informe o Nome do Usuário"));
        Dominio d;
        if (recusa)
            driver.expectForm("fmPesquisa",
                              [&](ui::Form& lista) { d.recusadas = ValidacaoDeContas(lista, {0, 2, 4, 5, 6}); });
        else
            driver.expectWarning(MensagemExportacao(arquivo));
        gerar(mes, &TfmCtbRotinaMensal::opLayout02, lote);
        d.escrito = QFile::exists(arquivo);
        int n = 0;
        for (const QByteArray& l : linhasDe(lerBytes(arquivo)))
            if (const auto r = ug::LerLinhaDominio(QString::fromLatin1(l), ++n))
                if (const auto* e = std::get_if<ug::DominioLancamento>(&*r))
                    d.arquivo.ler({e->contaDebito.toLongLong(), e->contaCredito.toLongLong(), e->valor});
        return d;
    }

    int loteDetalhado = 0;
    QStringList mostrados;
};

// Layouts 1, 3, 4, 5 and 9 write each account's debits and credits of the
// month, whatever road posted them: a posting of two rows once with both its
// accounts, a leg (the correlated group's, the Domínio lines', a row of the text
// import's row mode, the row of a posting whose other row is in another month)
// on its own account and side, the copies of two equal bills twice. Layouts 6
// and 7, whose lines carry no side, write each account's movement; layout 10
// the fiscal books' and the cash flow's, each in its file. Each file is read by
// its layout's field positions, and every line holds its layout's fields (a
// delimited line their count, a fixed-width line its width) whatever the
// histories hold. Month by month: March and April share the posting over the
// month end, each file with its own row of it.
TEST_F(ExportacaoRazaoTest, EveryFileFootsWithTheLedgerAccountByAccount)
{
    // The documents the registers leave out are in the books by no import,
    // neither by number nor by figure; the ones they count are.
    for (const auto& [documento, origem, nosLivros] :
         {std::tuple{"000100", "LF", true}, {"000101", "LF", false}, {"000102", "LF", false}, {"000103", "LF", false},
          {"000200", "LF", true}, {"000201", "LF", false}, {"000202", "LF", false}, {"000300", "CR", true},
          {"000301", "CR", false}})
        EXPECT_EQ(scalar("select count(*) from ACBM19LC where PACODIGO = 1 and " + kMarco.condicao +
                             " and LCMOVIMENTOTIPO = :o and trim(LCDOCUMENTO) = :d",
                         {{"o", origem}, {"d", documento}})
                          .asInt() > 0,
                  nosLivros)
            << documento;
    for (const QString& figura : kForaDosRegistros)
        EXPECT_EQ(scalar("select count(*) from ACBM19LC where PACODIGO = 1 and " + kMarco.condicao +
                             " and :v in (LCVALORDEBITO, LCVALORCREDITO)",
                         {{"v", *Currency::parse(figura.toStdString())}})
                      .asInt(),
                  0)
            << figura.toStdString();

    const QString sucesso = QString::fromUtf8("Arquivo de exportação gerado com sucesso: [%1].");
    // A line's fields: split by the separator, or, with none, the line's width.
    const struct Layout {
        const char* nome;
        QRadioButton* TfmCtbRotinaMensal::*botao;
        QStringList arquivos;  // the entries' file last
        char separador;
        int campos;  // the fields of a line, or its width
        std::function<Lida(const QByteArray&)> linha;
        bool porLado = true;
        QString mensagem = QString::fromUtf8("Arquivo de exportação gerado com sucesso: [%1].");
    } layouts[] = {
        {"1", &TfmCtbRotinaMensal::opLayout01, {exportado("ExpLanc")}, '|', 7,
         [](const QByteArray& l) {
             const auto f = campos(l, '|');
             return Lida{conta(f.value(2)), conta(f.value(3)), ponto(f.value(4))};
         }},
        {"3", &TfmCtbRotinaMensal::opLayout03, {exportado("ExpLancSCI")}, ',', 15,
         [](const QByteArray& l) {
             const auto f = campos(l, ',');
             return Lida{conta(f.value(2)), conta(f.value(3)), ponto(f.value(4))};
         }},
        {"4", &TfmCtbRotinaMensal::opLayout04,
         {exportado("ctb_exportacao", "CWPlanoCtas" + kCarimboMes + ".exp"),
          exportado("ctb_exportacao", "CWLANC" + kCarimboMes + ".exp")},
         0, 1620,
         [](const QByteArray& l) {
             return Lida{conta(campoFixo(l, 407, 10)), conta(campoFixo(l, 367, 10)), virgula(campoFixo(l, 37, 17))};
         }},
        {"5", &TfmCtbRotinaMensal::opLayout05, {exportado("ExpLancQUESTOR")}, ';', 10,
         [](const QByteArray& l) {
             const auto f = campos(l, ';');
             return Lida{conta(f.value(4)), conta(f.value(5)), ponto(f.value(8))};
         }},
        {"6", &TfmCtbRotinaMensal::opLayout06, {exportado("ExpLanc")}, ',', 10,
         [](const QByteArray& l) {
             const auto f = campos(l, ',');
             return Lida{conta(f.value(2)), 0, ponto(f.value(4))};
         },
         false},
        {"7", &TfmCtbRotinaMensal::opLayout07, {exportado("ExpLanc_Contabil_")}, ';', 6,
         [](const QByteArray& l) {
             const auto f = campos(l, ';');
             return Lida{conta(f.value(0)), 0, ponto(f.value(3))};
         },
         false, QString::fromUtf8("Arquivo de Exportação Contábil Gerado Com Sucesso: [%1].")},
        // The export codes are the accounts' numbers.
        {"9", &TfmCtbRotinaMensal::opLayout09,
         {exportado("ctb_exportacao", "Empresas.txt"), exportado("ctb_exportacao", "Plcontas.txt"),
          exportado("ctb_exportacao", "HPadrao.txt"), exportado("ctb_exportacao", "001M24.txt")},
         0, 332,
         [](const QByteArray& l) {
             return Lida{conta(campoFixo(l, 13, 7)), conta(campoFixo(l, 20, 7)), virgula(campoFixo(l, 27, 17))};
         }},
    };
    auto camposDe = [](const QByteArray& linha, char separador) {
        return separador ? int(linha.count(separador)) + 1 : int(linha.size());
    };
    // Telecont: the fiscal books' rows in the branch's file, the cash flow's in the other.
    const QString escrita = exportado("contint", "Serra Azul Comercio de Alimentos Ltda.04.txt");
    const QString financeiro = exportado("contint", "FI00010614.04.txt");
    auto telecont = [](const QByteArray& l) {
        return Lida{conta(campoFixo(l, 24, 18)), conta(campoFixo(l, 6, 18)),
                    Currency::fromScaled(Scaled(campoFixo(l, 47, 12).toLongLong(), 2))};
    };
    for (const Mes& m : {kMarco, kAbril}) {
        SCOPED_TRACE(m.nome);
        const QStringList mes = porConta(razao(m));
        ASSERT_FALSE(mes.isEmpty());
        for (const Layout& l : layouts) {
            SCOPED_TRACE(l.nome);
            if (l.botao == &TfmCtbRotinaMensal::opLayout05)
                for (const char* codigo : {"1", "2"})
                    driver.expectInput(QString::fromUtf8("Informe o Código Cadastrado na Questor."), codigo);
            for (const QString& a : l.arquivos) {
                QFile::remove(a);
                driver.expectWarning((a == l.arquivos.last() ? l.mensagem : sucesso).arg(QDir::toNativeSeparators(a)));
            }
            gerar(m, l.botao);
            const Arquivo lido = ler(l.arquivos.last(), l.linha);
            if (l.porLado)
                EXPECT_EQ(porConta(lido.contas), mes);
            else
                EXPECT_EQ(movimentoPorConta(lido.contas), movimentoPorConta(razao(m)));
            EXPECT_EQ(lido.foraDosRegistros(), QStringList());
            for (const QByteArray& x : linhasDe(lerBytes(l.arquivos.last())))
                EXPECT_EQ(camposDe(x, l.separador), l.campos) << x.toStdString();
        }

        for (const QString& a : {escrita, financeiro}) {
            QFile::remove(a);
            driver.expectWarning(sucesso.arg(QDir::toNativeSeparators(a)));
        }
        gerar(m, &TfmCtbRotinaMensal::opLayout10);
        const Arquivo lidoEscrita = ler(escrita, telecont);
        EXPECT_EQ(porConta(lidoEscrita.contas), porConta(razao(m, "LCMOVIMENTOTIPO = 'LF'")));
        EXPECT_EQ(lidoEscrita.foraDosRegistros(), QStringList());
        EXPECT_EQ(porConta(ler(financeiro, telecont).contas), porConta(razao(m, "LCMOVIMENTOTIPO = 'FC'")));
        for (const QString& a : {escrita, financeiro})
            for (const QByteArray& x : linhasDe(lerBytes(a)))
                EXPECT_EQ(x.size(), 342) << x.toStdString();
    }
    ASSERT_FALSE(porConta(razao(kMarco, "LCMOVIMENTOTIPO = 'LF'")).isEmpty());
    ASSERT_FALSE(porConta(razao(kMarco, "LCMOVIMENTOTIPO = 'FC'")).isEmpty());
}

// Layout 2 writes a batch naming both accounts: over the month, which holds legs,
// it writes nothing and lists them. Lot by lot, each lot of postings of two rows
// is written and foots with the ledger; each lot holding a leg (the window's
// entry without contra-account, the correlated group, the title's withholding,
// the text import's rows of one side, the Domínio lines of one account) is
// refused, nothing written, and every leg is named in the list: by account and
// contra-account, with its count and its rows' sequences, read here by SQL.
TEST_F(ExportacaoRazaoTest, TheDominioFileFootsLotByLotAndRefusesLegs)
{
    const Dominio mes = dominio(kMarco, {}, true);
    EXPECT_FALSE(mes.escrito);
    EXPECT_FALSE(mes.recusadas.isEmpty());

    // The posting over the month end is a leg in each month: its row of the month alone.
    const struct {
        const Mes& mes;
        int lote;
        QStringList pernas;  // "account|contra-account|rows", in the order of their first row
    } lotes[] = {
        {kMarco, 600, {}},
        {kMarco, 610, {}},
        {kMarco, 611, {"21|0|1"}},
        {kMarco, 612, {"38|9|1"}},
        {kAbril, 612, {"9|38|1"}},
        {kMarco, 620, {"12|0|1", "21|0|1", "24|0|1"}},
        {kMarco, 700, {}},
        {kMarco, loteDetalhado, {}},
        {kMarco, 710, {"36|0|1", "9|0|1"}},
        {kMarco, 50, {}},
        {kMarco, 900, {}},
        {kMarco, 901, {"12|0|1", "24|0|1", "21|0|1"}},
        {kMarco, 800, {"38|5|1", "5|38|2", "9|5|2"}},
        {kMarco, 801, {}},
        {kMarco, 802, {}},
        {kMarco, 1, {"21|0|1", "12|0|1", "24|0|1"}},
        {kMarco, 2, {"12|0|1", "24|0|1"}},
        {kMarco, 3, {}},
        {kMarco, 4, {"21|0|1", "24|0|1"}},
        {kMarco, 601, {}},
        {kMarco, 910, {}},
    };
    for (const auto& l : lotes) {
        SCOPED_TRACE(l.lote);
        SCOPED_TRACE(l.mes.nome);
        const Dominio d = dominio(l.mes, QString::number(l.lote), !l.pernas.isEmpty());
        EXPECT_EQ(d.escrito, l.pernas.isEmpty());
        if (l.pernas.isEmpty()) {
            EXPECT_EQ(porConta(d.arquivo.contas), porConta(razao(l.mes, "LCLOTE = :l", {{"l", l.lote}})));
            EXPECT_EQ(d.arquivo.foraDosRegistros(), QStringList());
            continue;
        }
        QStringList listadas, sequencias;
        for (const QString& r : d.recusadas) {
            const QStringList c = r.split(u'|');
            listadas << QStringList{c.value(0), c.value(1), c.value(3)}.join(u'|');
            EXPECT_EQ(c.value(2), QString::fromUtf8("Lançamento de um lado só"));
            sequencias << c.value(4);
        }
        EXPECT_EQ(listadas, l.pernas);
        // The rows of each account and contra-account listed are the lot's.
        QStringList daqui;
        for (const QString& p : l.pernas) {
            const QStringList c = p.split(u'|');
            db::Statement s(dm->Database1, "select LCSEQUENCIA from ACBM19LC where PACODIGO = 1 and " + l.mes.condicao +
                                               " and LCLOTE = :l and PCCODIGO = :c and coalesce(LCCONTRAPARTIDA, 0) "
                                               "= :p order by LCSEQUENCIA");
            s.setParams({{"l", l.lote}, {"c", c.value(0).toInt()}, {"p", c.value(1).toInt()}});
            s.execute();
            daqui << LinhasLidas(s).join(QStringLiteral(", "));
        }
        EXPECT_EQ(sequencias, daqui);
    }
}
