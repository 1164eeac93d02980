#pragma once
// The monthly routines window's import tabs: a fixture that closes the window
// after each test and writes rows straight into the database: book lines and
// documents with their links, titles with their withholdings.

#include "ContasAnaliticas.h"
#include "FiscalFixture.h"
#include "FrameFixture.h"
#include "PtBr.h"
#include "Controls.h"
#include "uCtbRotinaMensal.h"
#include "uLFConvJanela.h"
#include "uTextos.h"
#include "uTitulos.h"

class ImportacaoTest : public FrameTest {
protected:
    void TearDown() override
    {
        if (ctb::monthly_routines::fmCtbRotinaMensal)
            ctb::monthly_routines::fmCtbRotinaMensal->Close();
        FrameTest::TearDown();
    }
    void exec(const QString& sql, const ctb::db::Params& p = {}) { dm->Database1.execute(sql, p); }
    void commit() { dm->IBTransaction1().commitRetaining(); }
    // The fiscal-book imports' start: a sale (501) and a purchase (101), customer
    // C0001 and supplier F0001.
    void livroComParceiros()
    {
        fx = std::make_unique<ctb::test::FiscalFixture>(dm->Database1);
        fx->operacao({.codigo = "501", .cfop = "05102", .tipo = "1"});
        fx->operacao({.codigo = "101", .cfop = "01102", .tipo = "5"});
        fx->cliente({.codigo = "C0001", .nome = "Cliente Um"});
        fx->fornecedor({.codigo = "F0001", .nome = "Fornecedor Um"});
    }
    // The fiscal-book import's accounts: customer C0001 on 9, supplier F0001 on 25.
    void contasDoLivroFiscal()
    {
        exec("update AUGC0301 set CONTA_CONTABIL = '9' where CODIGO_CLIENTE = 'C0001'");
        exec("update AUGC0501 set FCTACTB = '25' where FCOD = 'F0001'");
        commit();
    }
    // A book line of branch 01 in March 2024 with the line's account 30.
    int linha(const QString& movimento, const QString& emitente, const char* valor, const QString& numero = "000100",
              const QString& operacao = "501", const QString& serie = "1", int documento = 0)
    {
        ctb::test::LinhaLivro l;
        l.documento = documento;
        l.movimento = movimento;
        l.emitente = emitente;
        l.valor = *ctb::Currency::parse(valor);
        l.numero = numero;
        l.operacao = operacao;
        l.serie = serie;
        l.filial = "01";
        l.data = QDate(2024, 3, 12);
        l.dataMovimento = QDate(2024, 3, 11);
        const int codigo = fx->linhaLivro(l);
        exec("update ALFM2001 set CODIGO_CONTABIL = 30 where CODIGO = :c", {{"c", codigo}});
        commit();
        return codigo;
    }

    // The detailed import's links of branch 01, in item-level mode: operations
    // 201 (return), 909 and 808 besides 501 and 101; customer C0001 on 21/22,
    // supplier F0001 on 31/32, each linked to the other for the returns; every
    // operation's 'T' link with revenue 11, its debit 12, stock 13 and cost of
    // sales 14 (the purchase 101 without credit-stock account); each tax on 41 to 46
    // (47 for the purchase returns a test adds).
    void livroDetalhadoConfigurado()
    {
        fx->operacao({.codigo = "201", .cfop = "01202", .tipo = "D"});
        fx->operacao({.codigo = "909", .cfop = "05202", .tipo = "9"});
        fx->operacao({.codigo = "808", .cfop = "05949", .tipo = "8"});
        exec("update AFVC0901 set OFTIPOOUTRO = '9' where COD_OP = '808'");
        exec("update AUGC0301 set FOCODIGO = 'F0001' where CODIGO_CLIENTE = 'C0001'");
        exec("update AUGC0501 set CLCODIGO = 'C0001' where FCOD = 'F0001'");
        ctb::test::ContasAnaliticas(dm->Database1, {11, 13, 14, 22, 31, 32, 44, 45, 46, 47});
        mapa("S", "CLCODIGO", "C0001", "PCCODIGOCREDITO = 21, PCCODIGODEBITO = 22");
        mapa("E", "FOCODIGO", "F0001", "PCCODIGOCREDITO = 31, PCCODIGODEBITO = 32");
        for (const char* op : {"501", "201", "909", "808"})
            mapa("T", "OFCODIGO", op, kOperacaoCompleta);
        mapa("T", "OFCODIGO", "101", "PCCODIGOCREDITO = 11, PCCODIGODEBITO = 12, PCCODIGODEBITOESTOQUE = 14");
        for (const QString& imposto : ug::Impostos())
            mapa("I", "XPOBSERVACAO", imposto,
                 "PCCODIGOCREDITO = 41, PCCODIGODEBITO = 42, PCCODIGOCREDITOESTOQUE = 43, PCCODIGODEBITOESTOQUE = 44, "
                 "PCCODIGOCREDITODEVOLUCAO = 45, PCCODIGODEBITODEVOLUCAO = 46");
        dm->GravarConfigEmpresa("LFOPERACAOITEM", "O");
        commit();
    }
    // An operation's 'T' link with revenue 11, its debit 12, stock 13 and cost of sales 14.
    static constexpr const char* kOperacaoCompleta =
        "PCCODIGOCREDITO = 11, PCCODIGODEBITO = 12, PCCODIGOCREDITOESTOQUE = 13, PCCODIGODEBITOESTOQUE = 14";
    // A link row of branch 01; `contas` sets its accounts.
    void mapa(const QString& id, const QString& coluna, const QString& codigo, const QString& contas)
    {
        exec(QStringLiteral("insert into ACXC94XP (XPID, XPLOCAL, %1) values (:i, '01', :c)").arg(coluna),
             {{"i", id}, {"c", codigo}});
        exec(QStringLiteral("update ACXC94XP set %1 where XPID = :i and %2 = :c").arg(contas, coluna),
             {{"i", id}, {"c", codigo}});
    }
    // A book document of branch 01 with one item of the operation: value 100,
    // ICMS 18, PIS 2, average cost 60, considered cost 55; dated `data` (by
    // default 12 March 2024), moved the day before. The line's code.
    int documento(const QString& movimento, const QString& emitente, const QString& operacao,
                  const QString& numero = "000100", const QString& serie = "1", const QDate& data = QDate(2024, 3, 12))
    {
        ctb::test::DocumentoLivro d;
        d.operacao = movimento;
        d.documento = numero;
        d.emitente = emitente;
        d.serie = serie;
        const int nf = fx->documentoLivro(d);
        ctb::test::ItemLivro i;
        i.documento = nf;
        const int item = fx->itemLivro(i);
        exec("update ALFM20IT set MEITCFOP = :o, FMITVALORCONTABIL = 100, FMITICMSVALOR = 18, FMITPISVALOR = 2, "
             "FMITCUSTOMEDIO = 60, FMITCUSTOCONSIDERADO = 55 where FMITCODIGO = :k",
             {{"o", operacao}, {"k", item}});
        ctb::test::LinhaLivro l;
        l.documento = nf;
        l.movimento = movimento;
        l.emitente = emitente;
        l.numero = numero;
        l.operacao = operacao;
        l.serie = serie;
        l.filial = "01";
        l.data = data;
        l.dataMovimento = data.addDays(-1);
        const int codigo = fx->linhaLivro(l);
        commit();
        return codigo;
    }

    // The titles' partners: payables of supplier F0001 on accounts 12 (debit) and
    // 21 (credit); receivables of customer C0001 on 9 (debit) and 36 (credit); tax
    // 50, whose supplier F0009 has account 24 and whose customer C0009 has account 26.
    void titulosComParceiros()
    {
        ctb::test::FiscalFixture parceiros(dm->Database1);
        for (const char* codigo : {"F0001", "F0009"}) {
            ctb::test::Parceiro p;
            p.codigo = codigo;
            parceiros.fornecedor(p);
        }
        for (const char* codigo : {"C0001", "C0009"}) {
            ctb::test::Parceiro p;
            p.codigo = codigo;
            parceiros.cliente(p);
        }
        exec("update AUGC0501 set FCTACTB = '24' where FCOD = 'F0009'");
        exec("update AUGC0301 set CONTA_CONTABIL = '26' where CODIGO_CLIENTE = 'C0009'");
        exec("insert into ALFC30IM (IMCODIGO, IMDESCRICAO, FOCODIGO, CLCODIGO) values (50, 'IRRF', 'F0009', 'C0009')");
        ctb::test::ContasAnaliticas(dm->Database1, {36});
        commit();
    }
    // A title issued on 10 March 2024, due on 10 April.
    struct Titulo {
        bool receber = false;
        QString numero = "0000001", sequencia = "01", local = "01";
        const char* bruto = "1.000,00";
        const char* liquido = "1.000,00";
        QString situacao = " ";
        QString historico = "Título de teste";
        int debito = 0, credito = 0;  // 0: the kind's accounts
    };
    void titulo(const Titulo& t)
    {
        if (t.receber) {
            ug::DadosParcelaReceber r;
            r.cliente = "C0001";
            r.numero = t.numero;
            r.filial = t.local;
            r.situacao = t.situacao;
            r.historico = t.historico;
            r.sequencia = t.sequencia.toInt();
            r.valor = *ctb::ptbr::parseCurrency(t.liquido);
            r.emissao = QDate(2024, 3, 10);
            r.vencimento = QDate(2024, 4, 10);
            ug::InseriParcelaReceber(r);
        } else {
            ug::DadosParcelaPagar p;
            p.fornecedor = "F0001";
            p.numero = t.numero;
            p.filial = t.local;
            p.situacao = t.situacao;
            p.historico = t.historico;
            p.sequencia = t.sequencia;
            p.valor = *ctb::ptbr::parseCurrency(t.liquido);
            p.emissao = QDate(2024, 3, 10);
            p.vencimento = QDate(2024, 4, 10);
            ug::InseriParcelaPagar(p);
        }
        // The gross value and the accounts, which the base routines do not write.
        exec(QStringLiteral("update %1 set %2 = :b, PCCODIGODEBITO = :d, PCCODIGOCREDITO = :c where NUMERO_DOCUMENTO = "
                            ":n and %3 = :s")
                 .arg(t.receber ? "ACRC5001" : "ACPC6001", t.receber ? "PAG10" : "PGVALORORIGINAL",
                      t.receber ? "SEQUENCIA" : "SEQUENCIA_DOCUMENTO"),
             {{"b", *ctb::ptbr::parseCurrency(t.bruto)},
              {"d", t.debito ? t.debito : (t.receber ? 9 : 12)},
              {"c", t.credito ? t.credito : (t.receber ? 36 : 21)},
              {"n", t.numero},
              {"s", t.receber ? ctb::db::Value(t.sequencia.toInt()) : ctb::db::Value(t.sequencia)}});
        commit();
    }
    // A withholding of tax 50 on the title.
    void retencao(bool receber, int codigo, const char* valor, const QString& flag, const QString& numero = "0000001",
                  const QString& sequencia = "01", const QString& local = "01")
    {
        const QString colunas = receber ? "CREMITENTE, CRDOCUMENTO, CRLOCAL, CRSEQUENCIA"
                                        : "PGEMITENTE, PGDOCUMENTO, PGLOCAL, PGSEQUENCIA";
        exec("insert into ALFM40IC (ICCODIGO, " + colunas + ", IMCODIGO, ICVALOR, ICCONTABILIZAR) values (:k, :e, :n, "
             ":l, :s, 50, :v, :f)",
             {{"k", codigo}, {"e", receber ? "C0001" : "F0001"}, {"n", numero}, {"l", local},
              {"s", receber ? ctb::db::Value(sequencia.toInt()) : ctb::db::Value(sequencia)},
              {"v", *ctb::ptbr::parseCurrency(valor)}, {"f", flag}});
        commit();
    }

    // March 2024's invoices converted in company 1 in the mode given
    // (LFOPERACAOITEM), the company's earlier lines of March converted again.
    void converterMarco(const QString& modo)
    {
        dm->GravarConfigEmpresa("LFOPERACAOITEM", modo);
        ::ShowJanelaCtb("fmLFConversao");
        ctb::fiscal_conversion::TfmLFConversao& w = ctb::test::Aberta(ctb::fiscal_conversion::fmLFConversao);
        w.mdDataInicial->setDate(QDate(2024, 3, 1));
        w.mdDataFinal->setDate(QDate(2024, 3, 31));
        w.ckNaoValidaSPED->setChecked(true);
        w.bbPesquisar->click();
        if (dm->Database1
                .scalar("select count(*) from ALFM2001 where IAUX2 = 1 and DATA_MOV_ENT between '2024-03-01' and "
                        "'2024-03-31 23:59:59'")
                .asInt() > 0)
            driver.expectQuestion("Já existem registros convertidos nesse período!", "Sim");
        driver.expectWarning("Operação efetuada com sucesso!");
        w.bbConverter->click();
        driver.verify();
        w.Close();
    }

    // The fiscal-book import's tab on branch 01 over the period, into `lote`.
    ctb::monthly_routines::TfmCtbRotinaMensal& abrirLivroFiscal(const QString& inicio = "01/03/24",
                                                                const QString& fim = "31/03/24",
                                                                const QString& lote = "700")
    {
        dm->dDataProcessamento = QDate(2024, 3, 1);
        ShowJanelaCtb("fmCtbRotinaMensal");
        auto& f = ctb::test::Aberta(ctb::monthly_routines::fmCtbRotinaMensal);
        f.pcRotinas->setActivePage(f.tsImportacaoLFiscal);
        f.mdLFInicio->setStoredText(inicio);
        f.mdLFFinal->setStoredText(fim);
        f.edLFLoteDestino->setText(lote);
        f.edLFFilial->setText("01");
        return f;
    }
    // The detailed import's tab on branch 01 over the period, into company 1 and
    // the next free lot.
    ctb::monthly_routines::TfmCtbRotinaMensal& abrirLivroDetalhado(const QString& inicio = "01/03/24",
                                                                   const QString& fim = "31/03/24")
    {
        dm->dDataProcessamento = QDate(2024, 3, 1);
        ShowJanelaCtb("fmCtbRotinaMensal");
        auto& f = ctb::test::Aberta(ctb::monthly_routines::fmCtbRotinaMensal);
        f.pcRotinas->setActivePage(f.TsLivroDetalhado);
        f.DeDataIniDet->setStoredText(inicio);
        f.DeDataFimDet->setStoredText(fim);
        f.edLocalDet->setText("01");
        f.EdLocalDestinoDet->setText("1");
        f.LbLote->OnClick();
        return f;
    }
    // The titles' tab (shown by the company's setting) on March 2024, into `lote`.
    ctb::monthly_routines::TfmCtbRotinaMensal& abrirTitulos(bool receber, bool semRetencao,
                                                            const QString& local = "01",
                                                            const QString& lote = "900")
    {
        dm->dDataProcessamento = QDate(2024, 3, 1);
        dm->GravarConfigEmpresa("IMPORTAR_PAGAR_RECEBER", "S");
        ShowJanelaCtb("fmCtbRotinaMensal");
        auto& f = ctb::test::Aberta(ctb::monthly_routines::fmCtbRotinaMensal);
        f.pcRotinas->setActivePage(f.tsCtbImportarPagarReceber);
        f.mddCTOInicial->setStoredText("01/03/24");
        f.mddCTOFinal->setStoredText("31/03/24");
        f.edDctoLocal->setText(local);
        f.edDctoLote->setText(lote);
        f.rgDctoTipo->setItemIndex(receber ? 1 : 0);
        f.ckSelDctos->setChecked(semRetencao);
        return f;
    }
    // The titles' closing count; "com Sucesso" only when something was posted.
    static QString ContadorTitulos(int n)
    {
        return QStringLiteral("%1 Lançamentos Contábeis Efetuados%2")
            .arg(n, 2, 10, QChar(u'0'))
            .arg(n > 0 ? QStringLiteral(" com Sucesso!") : QStringLiteral("."));
    }
    void importarTitulos(ctb::monthly_routines::TfmCtbRotinaMensal& f, int contador)
    {
        driver.expectWarning(ContadorTitulos(contador));
        f.bbExecutar->click();
        driver.verify();
    }

    // The database refuses a write on `tabela` (`evento`: "before insert", ...)
    // where `condicao` holds, with "falha forçada", until aceitarEscritas().
    void recusarEscrita(const QString& tabela, const QString& evento, const QString& condicao)
    {
        exec("create exception E_IMPORTACAO_TESTE 'falha forçada'");
        exec("create trigger T_IMPORTACAO_TESTE for " + tabela + " " + evento + " as begin if (" + condicao +
             ") then exception E_IMPORTACAO_TESTE; end");
        commit();
    }
    void aceitarEscritas()
    {
        exec("drop trigger T_IMPORTACAO_TESTE");
        exec("drop exception E_IMPORTACAO_TESTE");
        commit();
    }
    // Presses the button, expecting the message as an error box or a warning.
    template <class Botao>
    void clicarEsperando(Botao* botao, const QString& mensagem, bool erro)
    {
        if (erro)
            driver.expectError(mensagem);
        else
            driver.expectWarning(mensagem);
        botao->click();
        driver.verify();
    }

    std::unique_ptr<ctb::test::FiscalFixture> fx;
};
