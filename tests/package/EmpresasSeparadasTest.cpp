// Every routine that writes, run in company 1 beside a company 3 that shares its
// codes (accounts, branch "01", document numbers, lots): company 3's rows, in
// every table, read the same before and after each routine.

#include "Controls.h"
#include "DbGrid.h"
#include "ExtratosOFX.h"
#include "ArquivoTextoFixture.h"
#include "ImportacaoFixture.h"
#include "ProcessoRotina.h"
#include "Output.h"
#include "PtBr.h"
#include "Statement.h"
#include "UiDriver.h"
#include "uArquivoDominio.h"
#include "uCTBRelatoriosNovosSaldos.h"
#include "uCtbCamposConta.h"
#include "uCtbConciliacaoBancaria.h"
#include "uCtbLancamento.h"
#include "uCtbPlanoContas.h"
#include "uCtbRotinaMensal.h"
#include "uCtbRotinaMensalDominioImportacao.h"
#include "uCtbRotinaMensalImportarTexto.h"
#include "LFExportaGIAFixture.h"
#include "LinhasLidas.h"
#include "uLFConvJanela.h"
#include "uLFExportaGIA.h"
#include "uLFGeraSintegra.h"
#include "uTextos.h"
#include "uTitulos.h"
#include "uLFRelatoriosContexto.h"
#include "uLFSaldosApuracao.h"
#include "uLFSaldosApuracaoPisCofins.h"
#include "udmRelCTB.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <functional>
#include <map>

using namespace ctb;
using namespace ctb::monthly_routines;

namespace {

const QString kSucesso = QStringLiteral("Operação efetuada com sucesso!");
Currency valor(const char* texto) { return *ptbr::parseCurrency(texto); }

// Codes a copied row takes past company 1's, where a key has no company.
constexpr int Desvio = 1000000;

}  // namespace

class EmpresasSeparadasTest : public ImportacaoTest {
protected:
    void SetUp() override
    {
        ImportacaoTest::SetUp();
        if (IsSkipped())
            return;
        dm->dDataProcessamento = QDate(2024, 3, 1);
        livroComParceiros();
        exec("update AUGC0301 set CONTA_CONTABIL = '9' where CODIGO_CLIENTE = 'C0001'");
        exec("update AUGC0501 set FCTACTB = '25' where FCOD = 'F0001'");
        exec("update AFVC0901 set CTA_CONTABIL = 36 where COD_OP = '501'");
        exec("update AFVC0901 set CTA_CONTABIL = 12 where COD_OP = '101'");
        // The links below name upper accounts of the sample chart.
        test::ContasAnaliticas(dm->Database1, {11, 13, 14, 36, 44, 45, 46});
        // Company 2 receives the apportionment.
        exec("insert into AUGC01PA (PACODIGO, PAEMPRAZAO) values (2, 'Filial Dois')");
        exec("update ACBC15PC set PCRATEIO = 'S' where PACODIGO = 1 and PCCODIGO in (52, 53)");
        // with the accounts of the entries it receives in its chart (account 5 as
        // company 1 has it once its code changes to 700).
        exec("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PACODIGO) "
             "select PCCODIGO, PCDESCRICAO, PCTIPO, 2 from ACBC15PC where PACODIGO = 1 and PCCODIGO in (52, 53)");
        exec("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PACODIGO) values (700, 'Caixa Geral', 'A', 2)");
        // March's stored balances of company 1, so that the transfer finds them.
        reports::AtualizaSaldoContas({}, "00", QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 3, 1));
        // Company 1's lot 600 to apportion, and its carried balances of February.
        exec("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCCONTRAPARTIDA, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, "
             "LCDATALANCAMENTO, LCDATAINCLUSAO, PACODIGO, LCHISTORICO, LCDOCUMENTO) values "
             "(63001, 52, 5, 600, 1000, 0, '2024-03-10', '2024-03-10', 1, 'Aluguel', '1523')");
        exec("insert into AUGC80SPSLTR (PACODIGO, SLTRCODIGO, SLTRPERIODO, SLTRLOCAL, SLTRICMSSALDO, SLTRIPISALDO, "
             "SLTRPISSALDO, SLTRCOFINSSALDO) values (1, gen_id(GEN_SLTRCODIGO, 1), '022024', '01', 100, 0, 10, 20)");
        commit();
        // Each company's book: a sale and a purchase of branch 01, the same
        // numbers, each document with one item of its operation; company 3's
        // figures are its own, so that a posting made from them shows.
        for (int empresa : {1, 3}) {
            const Currency total = valor(empresa == 3 ? "3333" : "1000");
            for (const auto& [movimento, emitente, numero, operacao] :
                 {std::tuple{"S", "C0001", "000100", "501"}, std::tuple{"E", "F0001", "000200", "101"}}) {
                const int codigo = livro(empresa, movimento, emitente, numero, operacao, QDate(2024, 3, 12),
                                         QDate(2024, 3, 11), total);
                exec("update ALFM2001 set CODIGO_CONTABIL = 30 where CODIGO = :c", {{"c", codigo}});
            }
        }
        // The accounting links of branch 01 (shared registers) the detailed book reads.
        for (const auto& [id, coluna, codigo] : {std::tuple{"T", "OFCODIGO", "501"}, std::tuple{"T", "OFCODIGO", "101"},
                                                 std::tuple{"S", "CLCODIGO", "C0001"},
                                                 std::tuple{"E", "FOCODIGO", "F0001"}})
            exec(QStringLiteral("insert into ACXC94XP (XPID, XPLOCAL, %1, PCCODIGOCREDITO, PCCODIGODEBITO, "
                                "PCCODIGOCREDITOESTOQUE, PCCODIGODEBITOESTOQUE) values (:i, '01', :c, 11, 12, 13, 14)")
                     .arg(coluna),
                 {{"i", id}, {"c", codigo}});
        for (const QString& imposto : ug::Impostos())
            exec("insert into ACXC94XP (XPID, XPLOCAL, XPOBSERVACAO, PCCODIGOCREDITO, PCCODIGODEBITO, "
                 "PCCODIGOCREDITOESTOQUE, PCCODIGODEBITOESTOQUE, PCCODIGOCREDITODEVOLUCAO, PCCODIGODEBITODEVOLUCAO) "
                 "values ('I', '01', :c, 41, 42, 43, 44, 45, 46)",
                 {{"c", imposto}});
        // Invoice 000001 of branch 01, which company 3 converted already: its book
        // document, item and line under the invoice's key.
        // Model 55: the SINTEGRA file refuses a document without a model.
        fx->nota(test::Nota{.colunas = {{"MEMODELO", "55"}}});
        livro(3, "S", "00001", "000001", "501", QDate(2024, 3, 10), QDate(2024, 3, 10), valor("3333"));
        // Cash accounts 000010 and 000030 of branch 01 and a payment between them.
        for (int codigo : {9110, 9130, 9151, 9152})
            exec("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PACODIGO) values (:c, 'Conta ' || :d, 'A', 1)",
                 {{"c", codigo}, {"d", codigo}});
        for (const auto& [conta, contabil] : {std::pair{"000010", "9110"}, std::pair{"000030", "9130"}}) {
            exec("insert into ACXC9001 (CONTA, DESCRICAO, CONTA_CONTABIL, CONTA_DE_BANCO, XCMODO) "
                 "values (:c, 'Caixa', :k, 'N', 'A')",
                 {{"c", conta}, {"k", contabil}});
            exec("insert into ACXC94XP (XPID, XPLOCAL, XCCODIGO, PCCODIGODEBITO, PCCODIGOCREDITO) "
                 "values ('F', '01', :c, 9151, 9152)",
                 {{"c", conta}});
        }
        transferencia(1, QDate(2024, 3, 10), "D100", 250, "Pagamento");
        // A payable of branch 01, which company 1 posts.
        pagavel("0000001", 500, 500, QDate(2024, 3, 10), "Título de teste");
        // And a receivable of branch 01.
        ug::InseriParcelaReceber({.cliente = "C0001",
                                  .numero = "0000001",
                                  .filial = "01",
                                  .situacao = " ",
                                  .historico = "Título de teste",
                                  .valor = valor("400"),
                                  .emissao = QDate(2024, 3, 10),
                                  .vencimento = QDate(2024, 4, 10)});
        exec("update ACRC5001 set PAG10 = 400, PCCODIGODEBITO = 9, PCCODIGOCREDITO = 36 "
             "where NUMERO_DOCUMENTO = '0000001'");
        // The codes the Domínio file names accounts 5 and 9 by, which company 3 shares.
        exec("update ACBC15PC set PCCODIGOEXPORTACAO = '123' where PACODIGO = 1 and PCCODIGO = 5");
        exec("update ACBC15PC set PCCODIGOEXPORTACAO = '789' where PACODIGO = 1 and PCCODIGO = 9");
        espelharEmpresa();
        commit();
    }
    void TearDown() override
    {
        if (ledger::fmCtbLancamento)
            ledger::fmCtbLancamento->Close();
        delete frame::dmRelCTB;
        ImportacaoTest::TearDown();
    }

    // A book document of branch 01, series 1, model 55, with one item of its
    // operation and its line of company `empresa`; the line's code.
    int livro(int empresa, const QString& movimento, const QString& emitente, const QString& numero,
              const QString& operacao, const QDate& data, const QDate& dataMovimento, Currency total)
    {
        const int nf = fx->documentoLivro({.operacao = movimento,
                                           .documento = numero,
                                           .emitente = emitente,
                                           .serie = "1",
                                           .modelo = "55",
                                           .dataDocumento = data,
                                           .dataMovimento = dataMovimento,
                                           .total = total,
                                           .colunas = {{"MEOPERACAO", operacao}, {"MELOCAL", "01"}}});
        const int item = fx->itemLivro({.documento = nf, .valor = total});
        // A product, as a converted item has: the SINTEGRA file declares the item by it.
        exec("update ALFM20IT set PRCODIGO = '1001', MEITCFOP = :o, FMITVALORCONTABIL = :v, FMITICMSVALOR = :v * 0.17, "
             "FMITCUSTOMEDIO = :v * 0.6 where FMITCODIGO = :k",
             {{"o", operacao}, {"v", total}, {"k", item}});
        return fx->linhaLivro({.documento = nf,
                               .movimento = movimento,
                               .valor = total,
                               .empresa = empresa,
                               .data = data,
                               .base = total,
                               .icms = total * Currency(17) / Currency(100),
                               .numero = numero,
                               .emitente = emitente,
                               .operacao = operacao,
                               .dataMovimento = dataMovimento,
                               .serie = "1",
                               .filial = "01"});
    }

    // The tables that carry the company in PACODIGO.
    // The first column of every row.
    QStringList textos(const QString& sql, const db::Params& p = {})
    {
        db::Statement s(dm->Database1, sql);
        s.setParams(p);
        s.execute();
        QStringList out;
        while (s.fetch())
            out << s.value(0).asString();
        return out;
    }
    QStringList tabelasComEmpresa()
    {
        return textos("select trim(f.RDB$RELATION_NAME) from RDB$RELATION_FIELDS f join RDB$RELATIONS r on "
                      "r.RDB$RELATION_NAME = f.RDB$RELATION_NAME where f.RDB$FIELD_NAME = 'PACODIGO' and "
                      "coalesce(r.RDB$SYSTEM_FLAG, 0) = 0 and r.RDB$VIEW_BLR is null order by 1");
    }
    QStringList colunas(const QString& tabela)
    {
        return textos("select trim(f.RDB$FIELD_NAME) from RDB$RELATION_FIELDS f join RDB$FIELDS d on "
                      "d.RDB$FIELD_NAME = f.RDB$FIELD_SOURCE where f.RDB$RELATION_NAME = :t and "
                      "d.RDB$COMPUTED_BLR is null order by f.RDB$FIELD_POSITION",
                      {{"t", tabela}});
    }
    QStringList chave(const QString& tabela)
    {
        return textos("select trim(i.RDB$FIELD_NAME) from RDB$RELATION_CONSTRAINTS c join RDB$INDEX_SEGMENTS i on "
                      "i.RDB$INDEX_NAME = c.RDB$INDEX_NAME where c.RDB$RELATION_NAME = :t and "
                      "c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY'",
                      {{"t", tabela}});
    }

    // Company 3 as a copy of company 1: every row that carries company 1 (its
    // company record with the same branch "01", chart, entries in the same lots
    // with the same documents, balances, carried balances), codes without a
    // company moved past company 1's; book lines are made for each company.
    void espelharEmpresa()
    {
        const QStringList sequencias{"LCSEQUENCIA", "LCCONTRAPARTIDASEQ", "LCCODIGO", "SLTRCODIGO"};
        for (const QString& t : tabelasComEmpresa()) {
            const QStringList cols = colunas(t), pk = chave(t);
            QStringList exprs;
            for (const QString& c : cols) {
                if (c == "PACODIGO")
                    exprs << "3";
                else if (sequencias.contains(c) || (pk.contains(c) && !pk.contains("PACODIGO") && c.endsWith("CODIGO")))
                    exprs << c + " + " + QString::number(Desvio);
                else
                    exprs << c;
            }
            exec("insert into " + t + " (" + cols.join(", ") + ") select " + exprs.join(", ") + " from " + t +
                 " where PACODIGO = 1");
        }
    }

    // Every row of company `empresa`, table by table, as "rows:hash".
    std::map<QString, QString> retrato(int empresa)
    {
        std::map<QString, QString> out;
        auto ler = [&](const QString& nome, const QString& sql) {
            db::Statement s(dm->Database1, sql);
            s.setParam("e", empresa);
            s.execute();
            QStringList linhas = LinhasLidas(s);
            linhas.sort();
            out[nome] = QString::number(linhas.size()) + ":" +
                        QCryptographicHash::hash(linhas.join(u'\n').toUtf8(), QCryptographicHash::Sha1).toHex();
        };
        for (const QString& t : tabelasComEmpresa())
            ler(t, "select * from " + t + " where PACODIGO = :e");
        ler("ALFM2001", "select * from ALFM2001 where IAUX2 = :e");
        ler("ALFM20NF", "select * from ALFM20NF nf where exists (select 1 from ALFM2001 l where "
                        "l.FMNFCODIGO = nf.FMNFCODIGO and l.IAUX2 = :e)");
        ler("ALFM20IT", "select * from ALFM20IT it where exists (select 1 from ALFM2001 l where "
                        "l.FMNFCODIGO = it.FMNFCODIGO and l.IAUX2 = :e)");
        return out;
    }
    // The tables whose company rows differ between two pictures.
    static QStringList diferentes(const std::map<QString, QString>& a, const std::map<QString, QString>& b)
    {
        QStringList out;
        for (const auto& [t, h] : a)
            if (!b.count(t) || b.at(t) != h)
                out << t;
        for (const auto& [t, h] : b)
            if (!a.count(t))
                out << t;
        return out;
    }

    TfmCtbRotinaMensal& rotinas(ui::TabSheet* TfmCtbRotinaMensal::*aba)
    {
        ShowJanelaCtb("fmCtbRotinaMensal");
        TfmCtbRotinaMensal& f = ctb::test::Aberta(fmCtbRotinaMensal);
        f.pcRotinas->setActivePage(f.*aba);
        return f;
    }
    void executar(TfmCtbRotinaMensal& f)
    {
        f.bbExecutar->click();
        driver.verify();
        f.Close();
    }
    // The balance section of an assessment of March, branch 01, storing.
    fiscal_assessment::SecaoSaldos secao()
    {
        ctx.gravarSaldosSPED = true;
        ctx.filial = "01";
        ctx.mesIniSaldo = "01";
        ctx.anoIniSaldo = "2024";
        if (!linhas.isActive()) {
            linhas.addField("DESCRICAO", db::FieldType::String, 999);
            linhas.createDataSet();
        }
        return fiscal_assessment::SecaoSaldos{ctx, linhas};
    }
    static QByteArray lerArquivo(const QString& caminho)
    {
        QFile f(caminho);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Branch 01's titles of March, payables (0) or receivables (1), posted in lot
    // `lote`, with their withholdings unless `semRetencao`.
    void importarTitulos(int tipo, const QString& lote,
                         const QString& aviso = QString::fromUtf8("Lançamentos Contábeis Efetuados com Sucesso!"),
                         bool semRetencao = true)
    {
        dm->GravarConfigEmpresa("IMPORTAR_PAGAR_RECEBER", "S");
        TfmCtbRotinaMensal& f = rotinas(&TfmCtbRotinaMensal::tsCtbImportarPagarReceber);
        f.mddCTOInicial->setStoredText("01/03/24");
        f.mddCTOFinal->setStoredText("31/03/24");
        f.edDctoLocal->setText("01");
        f.edDctoLote->setText(lote);
        f.rgDctoTipo->setItemIndex(tipo);
        f.ckSelDctos->setChecked(semRetencao);
        driver.expectWarning(aviso);
        executar(f);
    }
    // A transfer of branch 01 from cash account 000010 to 000030 of `valor`:
    // movements `controle` (the exit) and `controle` + 1, each the other's counterpart.
    void transferencia(int controle, const QDate& data, const QString& documento, int valor, const QString& historico)
    {
        for (const auto& [k, l, conta, contra, saida, entrada] :
             {std::tuple{controle, controle + 1, "000010", "000030", valor, 0},
              std::tuple{controle + 1, controle, "000030", "000010", 0, valor}})
            exec("insert into ACXM9201 (CONTROLE, LANCAMENTO, CONTA, CODIGO_BANCO, LOCAL, DATA_MVTO, NUMERO_DOCUMENTO, "
                 "VALOR_SAIDA, VALOR_ENTRADA, HISTORICO) values (:k, :l, :c, :b, '01', :d, :n, :s, :e, :h)",
                 {{"k", k}, {"l", l}, {"c", conta}, {"b", contra}, {"d", data}, {"n", documento}, {"s", saida},
                  {"e", entrada}, {"h", historico}});
    }
    // A payable of branch 01 and supplier F0001 on accounts 12 and 21, `liquido`
    // to pay of `bruto` gross, due a month after `emissao`.
    void pagavel(const QString& numero, int liquido, int bruto, const QDate& emissao, const QString& historico)
    {
        ug::DadosParcelaPagar pagar;
        pagar.fornecedor = "F0001";
        pagar.numero = numero;
        pagar.filial = "01";
        pagar.situacao = " ";
        pagar.historico = historico;
        pagar.sequencia = "01";
        pagar.valor = Currency(liquido);
        pagar.emissao = emissao;
        pagar.vencimento = emissao.addMonths(1);
        ug::InseriParcelaPagar(pagar);
        exec("update ACPC6001 set PGVALORORIGINAL = :b, PCCODIGODEBITO = 12, PCCODIGOCREDITO = 21 "
             "where NUMERO_DOCUMENTO = :n",
             {{"b", bruto}, {"n", numero}});
    }
    // A "PR" document of branch 01 and customer C0001 on `data`, items of `a` and
    // `b`; the second item on the next day when `doisDias`.
    void documentoPR(const QString& numero, const QDate& data, int a, int b, bool doisDias = false)
    {
        test::Nota pr;
        pr.documento = numero;
        pr.cliente = "C0001";
        pr.serie = "PR";
        pr.data = pr.dataSaida = data;
        test::ItemNota primeiro, segundo;
        primeiro.total = Currency(a);
        segundo.total = Currency(b);
        pr.itens = {primeiro, segundo};
        fx->nota(pr);
        if (doisDias)
            exec("update ACEM14IT set DATA = :d where DOCUMENTO = :n and VALOR_TOTAL_UNIT = :v",
                 {{"d", data.addDays(1)}, {"n", numero}, {"v", b}});
    }
    // March's book of branch 01, and its "PR" documents, posted in lot `lote` with
    // the accounts of the branch's 'T' mapping; `naoImportadas`: a part of the
    // list of rows left, when one is expected.
    void importarLivro(const QString& lote, const QString& naoImportadas = {})
    {
        TfmCtbRotinaMensal& f = rotinas(&TfmCtbRotinaMensal::tsImportacaoLFiscal);
        f.mdLFInicio->setStoredText("01/03/24");
        f.mdLFFinal->setStoredText("31/03/24");
        f.edLFLoteDestino->setText(lote);
        f.edLFFilial->setText("01");
        f.cbLFConta->setItemIndex(1);
        if (!naoImportadas.isEmpty())
            driver.expectLongText(naoImportadas);
        driver.expectWarning(kSucesso);
        executar(f);
    }
    // March's cash movements of branch 01 posted in lot `lote`, the closing message holding `aviso`.
    void importarFluxo(const QString& lote, const QString& aviso, bool abrir)
    {
        TfmCtbRotinaMensal& f = rotinas(&TfmCtbRotinaMensal::tsImportacaoFluxo);
        f.mdImDataIni->setStoredText("01/03/24");
        f.mdImDataFim->setStoredText("31/03/24");
        f.edImpLocalDest->setText(lote);
        f.edCxFilialOrigem->setText("01");
        driver.expectWarning(aviso);
        if (abrir)
            driver.expectQuestion("Deseja abrir lançamentos gerados?", "Não");
        executar(f);
    }
    // Company `empresa`'s rows and what the imports and the reconciliation write
    // back on the registers kept by branch: the movements that point to its
    // entries, with their reconciled mark and history; the "PR" documents' and
    // the withholdings' flags.
    std::map<QString, QString> retratoComRegistros(int empresa)
    {
        auto out = retrato(empresa);
        const QString movimentos =
            QString("select CONTA, CONTROLE, LCSEQUENCIA, XMCONCILIADO, HISTORICO from ACXM9201 m where exists "
                    "(select 1 from ACBM19LC l where l.LCSEQUENCIA = m.LCSEQUENCIA and l.PACODIGO = %1)")
                .arg(empresa);
        for (const auto& [nome, sql] : {std::pair{QString("ACXM9201.LCSEQUENCIA"), movimentos},
                                        {QString("ACEM1401.LCRECODIGO"),
                                         QString("select DOCUMENTO, SERIE_DOC, LOCAL_DOC, LCRECODIGO from ACEM1401")},
                                        {QString("ALFM40IC.ICCONTABILIZAR"),
                                         QString("select ICCODIGO, ICCONTABILIZAR from ALFM40IC")}}) {
            db::Statement s(dm->Database1, sql);
            s.execute();
            QStringList linhas = LinhasLidas(s);
            linhas.sort();
            out[nome] = linhas.join(u'\n');
        }
        return out;
    }

    // March's exits of branch 01 posted in lot 800.
    void faturar()
    {
        TfmCtbRotinaMensal& f = rotinas(&TfmCtbRotinaMensal::tsImportacaoFaturamento);
        f.mdFatInicial->setStoredText("01/03/24");
        f.mdFatFinal->setStoredText("31/03/24");
        f.edFatLote->setText("800");
        f.rgFatTipo->setItemIndex(0);
        driver.expectWarning(kSucesso);
        executar(f);
    }

    fiscal_reports::ContextoRelatorio ctx;
    db::ClientDataSet linhas{"cdsVertical"};
};

TEST_F(EmpresasSeparadasTest, EveryRoutineInCompanyOneLeavesCompanyThreesRows)
{
    struct Rotina {
        const char* nome;
        std::function<void()> rodar;
        // What company 3 holds before the routine runs, when it is more than the copy.
        std::function<void()> antes = {};
    };
    const Rotina rotinasEscritoras[] = {
        {"o lançamento da janela de lançamentos",
         [&] {
             ShowJanelaCtb("fmCtbLancamento");
             ledger::TfmCtbLancamento& janela = ctb::test::Aberta(ledger::fmCtbLancamento);
             db::Query& q = data().quCtbLanc;
             q.append();
             q.fieldByName("PCCODIGO").setValue(5);
             q.fieldByName("LCCONTRAPARTIDA").setValue(6);
             q.fieldByName("LCVALORDEBITO").setValue(valor("100"));
             q.fieldByName("LCLOTE").setValue(1);
             q.fieldByName("LCDOCUMENTO").setValue("CONTR01");
             q.fieldByName("LCHISTORICO").setValue("Deposito");
             q.post();
             janela.Close();
         }},
        {"a troca de código da conta",
         [&] {
             ::CriarDataCtb();
             auto* f = static_cast<ledger::TfmCtbPlanoContas*>(ledger::InstanciaCtbPlanoContas());
             f->FormActivate();
             f->CarregaConta(5);
             driver.expectQuestion("Deseja trocar o Codigo da Conta?", "Sim")
                 .expectForm("fmSelecionaValorNumerico", [](ui::Form& v) {
                     v.findChild<ui::CurrencyEdit*>("ceValor")->setValue(Currency(700));
                     v.findChild<ui::Button*>("btOK")->click();
                 }, ui::ModalResult::None)
                 .expectWarning("continuam com o código 5");
             f->TrocaCodigoConta();
             driver.verify();
             f->Close();
         }},
        // The entries posted since the fixture's rebuild (lot 600, the window's) change March.
        {"a reconstrução dos saldos",
         [&] { reports::AtualizaSaldoContas({}, "00", QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 3, 1)); }},
        {"a transferência de saldos",
         [&] {
             TfmCtbRotinaMensal& f = rotinas(&TfmCtbRotinaMensal::tsTransf);
             f.mdTraDataInicio->setStoredText("03/24");
             f.cbTraDRE->setItemIndex(0);
             f.edTraLote->setText("900");
             driver.expectWarning(kSucesso);
             executar(f);
         }},
        {"o rateio de despesas",
         [&] {
             TfmCtbRotinaMensal& f = rotinas(&TfmCtbRotinaMensal::tsRateioDespesas);
             f.edRatLoteOrigem->setText("600");
             f.edRatFilialOrigem->setText("1");
             f.edRatLoteDestino->setText("601");
             f.edRatFilialDestino->setText("2");
             f.edRatPercentual->setValue(valor("30"));
             f.edRatData->setDate(QDate(2024, 3, 31));
             driver.expectWarning(kSucesso);
             executar(f);
         }},
        {"a importação do livro fiscal", [&] { importarLivro("700"); }},
        {"os saldos a transportar de ICMS e de PIS/COFINS",
         [&] {
             const Currency z;
             fiscal_assessment::ImprimirSaldosRelApuracao(secao(), valor("170"), z, z, valor("100"), z, z, z, z, {},
                                                          {}, "ICMS", 2024, 3);
             fiscal_assessment::ImprimirSaldosRelApuracaoPIS_COFINS(
                 secao(), valor("20"), z, z, valor("5"), z, z, valor("90"), z, z, valor("25"), z, z, valor("110"), z,
                 z, valor("30"), z, z, z, z, {}, {}, "PISCOFINS", 2024, 3);
         }},
        {"a importação do fluxo de caixa",
         [&] {
             TfmCtbRotinaMensal& f = rotinas(&TfmCtbRotinaMensal::tsImportacaoFluxo);
             f.mdImDataIni->setStoredText("01/03/24");
             f.mdImDataFim->setStoredText("31/03/24");
             f.edImpLocalDest->setText("50");
             driver.expectWarning("Operação efetuada com sucesso!\rLançamentos efetuados")
                 .expectQuestion("Deseja abrir lançamentos gerados?", "Não");
             executar(f);
         }},
        {"a importação do faturamento", [&] { faturar(); }},
        // Run again, it replaces company 1's pairs, and leaves company 3's pairs
        // posted under the same documents' keys.
        {"a importação do faturamento, de novo", [&] { faturar(); },
         [&] {
             exec("insert into ACBM19LC (LCSEQUENCIA, PCCODIGO, LCLOTE, LCVALORDEBITO, LCVALORCREDITO, "
                  "LCDATALANCAMENTO, LCDATAINCLUSAO, PACODIGO, LCHISTORICO, LCMOVIMENTOTIPO, LCFATURAMENTO) "
                  "select gen_id(GEN_LCSEQUENCIA, 1), PCCODIGO, 800, LCVALORDEBITO, LCVALORCREDITO, LCDATALANCAMENTO, "
                  "LCDATALANCAMENTO, 3, 'Faturamento da 3', 'CR', LCFATURAMENTO from ACBM19LC "
                  "where PACODIGO = 1 and LCFATURAMENTO is not null");
             ASSERT_GT(scalar("select count(*) from ACBM19LC where PACODIGO = 3 and LCFATURAMENTO is not null").asInt(),
                       0);
             commit();
         }},
        {"a importação de arquivo texto",
         [&] {
             TfmCtbRotinaMensal& f = rotinas(&TfmCtbRotinaMensal::tsCtbImportarTXT);
             f.pcRotinas->OnChange();
             test::LayoutTexto(f);
             test::LinhaTexto linha;
             linha.conta = "700";  // account 5 since its code changed
             linha.lote = "1";
             linha.documento = "1523";
             driver.expectWarning("Nº de lançamentos Convertidos: 1");
             ImportarCtbTexto(f, test::ArquivoTexto({linha}, dir.filePath("lancamentos.txt")), "", false);
             driver.verify();
             f.Close();
         }},
        {"a importação do arquivo Domínio",
         [&] {
             // The file of the sample branch "01" (its CNPJ), company 1's.
             const QString caminho = dir.filePath("dominio.txt");
             QFile arquivo(caminho);
             ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate));
             for (const QString& l :
                  {ug::LinhaDominio(ug::DominioCabecalho{"900", "34567891000184", QDate(2024, 4, 1),
                                                         QDate(2024, 4, 30), "N", "01", "00000", "1", "17"}),
                   ug::LinhaDominio(ug::DominioLote{"1", "X", QDate(2024, 4, 10), "GERENTE"}),
                   ug::LinhaDominio(ug::DominioLancamento{"2", "123", "789", valor("100"), "0", "Hist", "1"})})
                 arquivo.write(report::toWindows1252(l) + "\r\n");
             arquivo.close();
             driver.expectWarning("Arquivo aberto com sucesso.");
             AbreArquivoDominio(caminho);
             driver.expectWarning("Arquivo importado com sucesso.");
             ImportaArquivoDominio();
             driver.verify();
         }},
        {"a importação do livro detalhado",
         [&] {
             dm->GravarConfigEmpresa("LFOPERACAOITEM", "O");
             TfmCtbRotinaMensal& f = rotinas(&TfmCtbRotinaMensal::TsLivroDetalhado);
             f.DeDataIniDet->setStoredText("01/03/24");
             f.DeDataFimDet->setStoredText("31/03/24");
             f.edLocalDet->setText("01");
             f.EdLocalDestinoDet->setText("1");
             f.LbLote->OnClick();
             f.bbPesquisar->click();
             driver.expectWarning("Operação realizada com sucesso");
             executar(f);
         }},
        {"a importação de contas a pagar", [&] { importarTitulos(0, "910"); }},
        {"a importação de contas a receber", [&] { importarTitulos(1, "911"); }},
        {"a conversão clássica", [&] { converterMarco("N"); }},
        {"a conversão por CFOP do item", [&] { converterMarco("S"); }},
        {"a conversão por item", [&] { converterMarco("O"); }},
        {"a exclusão por lote",
         [&] {
             TfmCtbRotinaMensal& f = rotinas(&TfmCtbRotinaMensal::tsExclusaoLote);
             f.edExcLote->setText("1");
             driver.expectQuestion("Tem certeza que deseja excluir lançamentos?", "Sim").expectWarning(kSucesso);
             executar(f);
         }},
    };
    for (const Rotina& r : rotinasEscritoras) {
        SCOPED_TRACE(r.nome);
        // Company 1's rows, or those the apportionment writes in company 2.
        if (r.antes)
            r.antes();
        const auto antes3 = retrato(3), antes1 = retrato(1), antes2 = retrato(2);
        dm->AtivarEmpresa(1);
        r.rodar();
        EXPECT_EQ(diferentes(antes3, retrato(3)), QStringList()) << "company 3's rows changed";
        EXPECT_EQ(scalar("select count(*) from ACBM19LC where PACODIGO <> 3 and (LCVALORDEBITO in (3333, 566.61, "
                         "1999.8) or LCVALORCREDITO in (3333, 566.61, 1999.8))")
                      .asInt(),
                  0)
            << "an entry of another company made from company 3's books";
        EXPECT_NE(diferentes(antes1, retrato(1)) + diferentes(antes2, retrato(2)), QStringList())
            << "the routine wrote nothing";
    }

    // The file routines write no row, and their files hold company 1's books
    // alone: made again without company 3's books, they are the same.
    struct Arquivo {
        const char* nome;
        std::function<QByteArray()> gerar;
    };
    const QDate hoje(2024, 4, 5);
    const Arquivo arquivos[] = {
        {"o arquivo SINTEGRA",
         [&] {
             ::CriaJanelaCtb("fmLFSintegra64");
             fiscal_books::TfmLFSintegra64& w = ctb::test::Aberta(fiscal_books::fmLFSintegra64);
             w.mdDataInicial->setDate(QDate(2024, 3, 1));
             w.mdDataFinal->setDate(QDate(2024, 3, 31));
             w.ckRegPE->setChecked(false);
             w.ckReg54e75->setChecked(true);
             w.ckReg74->setChecked(false);
             // Invoice 000001 converted last item by item, which replaced the
             // lines of the modes before: every document declared has its items.
             driver.expectWarning("Arquivo de exportação gerado com sucesso");
             w.btnExpTXT->click();
             driver.verify();
             w.Close();
             return lerArquivo(QDir(dm->sCaminhoSistema).filePath("SINTEGRA/SINTEGRA.TXT"));
         }},
        {"o arquivo da GIA",
         [&] {
             fiscal_reports::ContextoRelatorio c;
             c.relatorio = "Apuração > GIA";
             c.serieCupom = "RZ";
             driver.expectQuestion("GIA para Retificação?", "Não")
                 .expectForm("fmSelecionaData", test::respondeData(QDate(2024, 4, 20)))
                 .expectWarning("Arquivo de exportação gerado com sucesso");
             fiscal_reports::ExportarDadosGIA(c, {QDate(2024, 3, 1), QDate(2024, 3, 31)}, hoje);
             driver.verify();
             return lerArquivo(fiscal_reports::ArquivoGIA(hoje));
         }},
    };
    test::empresaGIA(*dm, {});
    ug::DefinirMostrarArquivo([](const QString&) {});
    const auto antes3 = retrato(3);
    std::vector<QByteArray> comTres;
    for (const Arquivo& a : arquivos) {
        SCOPED_TRACE(a.nome);
        comTres.push_back(a.gerar());
        EXPECT_FALSE(comTres.back().isEmpty());
    }
    EXPECT_EQ(diferentes(antes3, retrato(3)), QStringList());
    for (const char* t : {"ALFM20IT", "ALFM20NF"})
        exec(QString("delete from %1 where FMNFCODIGO in (select FMNFCODIGO from ALFM2001 where IAUX2 = 3)").arg(t));
    exec("delete from ALFM2001 where IAUX2 = 3");
    for (std::size_t i = 0; i < std::size(arquivos); ++i) {
        SCOPED_TRACE(arquivos[i].nome);
        EXPECT_TRUE(arquivos[i].gerar() == comTres[i]) << "company 3's books were in company 1's file";
    }
    ug::DefinirMostrarArquivo(nullptr);
}

// Company 3 imports first from the registers both companies keep for branch 01
// (cash movements, the commercial module's "PR" document, payable and receivable
// titles), so the registers point to its entries; then company 1 runs the same
// imports. Company 3's entries and the pointers stay as it left them, and company
// 1's runs name what they left.
TEST_F(EmpresasSeparadasTest, ImportsOfCompanyOneLeaveWhatCompanyThreeImportedFromSharedRegisters)
{
    documentoPR("000900", QDate(2024, 3, 15), 70, 30);
    // Payable 0000003 of branch 01: 1.000,00 gross, 150,00 withheld for tax 50 and
    // not posted ("N") while the title is open.
    fx->fornecedor({.codigo = "F0009", .nome = "Receita"});
    exec("update AUGC0501 set FCTACTB = '24' where FCOD = 'F0009'");
    exec("insert into ALFC30IM (IMCODIGO, IMDESCRICAO, FOCODIGO, CLCODIGO) values (50, 'IRRF', 'F0009', 'C0001')");
    pagavel("0000003", 850, 1000, QDate(2024, 3, 12), "Título com retenção");
    exec("insert into ALFM40IC (ICCODIGO, PGEMITENTE, PGDOCUMENTO, PGLOCAL, PGSEQUENCIA, IMCODIGO, ICVALOR, "
         "ICCONTABILIZAR) values (1, 'F0001', '0000003', '01', '01', 50, 150, 'N')");
    commit();
    // Company `empresa`'s lot `lote`: its debits less its credits.
    auto diferenca = [&](int empresa, int lote) {
        return scalar("select coalesce(sum(LCVALORDEBITO - LCVALORCREDITO), 0) from ACBM19LC where PACODIGO = :e and "
                      "LCLOTE = :l",
                      {{"e", empresa}, {"l", lote}})
            .asCurrency();
    };
    auto doDocumento = [&](int empresa) {
        return scalar("select count(*) from ACBM19LC where PACODIGO = :e and LCDOCUMENTO = '000900'",
                      {{"e", empresa}})
            .asInt();
    };

    // Company 3's line of invoice 000001 carries no accounting code: named, not posted.
    const QString semConta = QString::fromUtf8(
        "Documento 000001, série 1, dia 10/03/2024, valor 3.333,00: sem código contábil; informe o \"Código Contábil "
        "(Operação)\" do lançamento em \"Lançamentos do Livro Fiscal\".");
    dm->AtivarEmpresa(3);
    importarFluxo("50", "Operação efetuada com sucesso!\rLançamentos efetuados", true);
    importarLivro("700", semConta);
    importarTitulos(0, "910");
    importarTitulos(0, "914", QString::fromUtf8("02 Lançamentos Contábeis Efetuados com Sucesso!"), false);
    importarTitulos(1, "911");
    const int postadas3 = int(scalar("select count(*) from ACBM19LC where PACODIGO = 3 and LCLOTE in (50, 910, 911)")
                                  .asInt());
    ASSERT_GT(postadas3, 0);
    ASSERT_EQ(doDocumento(3), 2);
    // The title is settled: its withholding is now to be posted, by company 3.
    exec("update ACPC6001 set SITUACAO = '*' where NUMERO_DOCUMENTO = '0000003'");
    commit();
    const auto antes = retratoComRegistros(3);

    dm->AtivarEmpresa(1);
    importarFluxo("51", QString::fromUtf8("Lançamentos efetuados: 0\rMovimento "), false);
    importarLivro("701", QString::fromUtf8("Documento 000900, série PR já contabilizado na empresa 3."));
    importarTitulos(0, "912",
                    QString::fromUtf8("00 Lançamentos Contábeis Efetuados.\rTítulo 0000001/01 já contabilizado na "
                                      "empresa 3."));
    importarTitulos(0, "915",
                    QString::fromUtf8("00 Lançamentos Contábeis Efetuados.\rTítulo 0000003/01 já contabilizado na "
                                      "empresa 3."),
                    false);
    importarTitulos(1, "913", QString::fromUtf8("00 Lançamentos Contábeis Efetuados.\rTítulo "));
    EXPECT_EQ(diferentes(antes, retratoComRegistros(3)), QStringList()) << "company 3's rows or pointers changed";
    EXPECT_EQ(scalar("select count(*) from ACBM19LC where PACODIGO = 1 and LCLOTE in (51, 912, 913, 915)").asInt(), 0);
    EXPECT_EQ(doDocumento(1), 0) << "company 1 posted the document company 3 had posted";
    EXPECT_GT(scalar("select count(*) from ACBM19LC where PACODIGO = 1 and LCLOTE = 701").asInt(), 0)
        << "company 1's own book lines";

    // Company 3's own reruns replace its entries as before.
    dm->AtivarEmpresa(3);
    importarFluxo("52", "Operação efetuada com sucesso!\rLançamentos efetuados", true);
    EXPECT_GT(scalar("select count(*) from ACBM19LC where PACODIGO = 3 and LCLOTE = 52").asInt(), 0);
    EXPECT_EQ(scalar("select count(*) from ACBM19LC where PACODIGO = 3 and LCLOTE = 50").asInt(), 0)
        << "the rerun replaces what the first run posted";
    importarLivro("702", semConta);
    EXPECT_EQ(doDocumento(3), 2);
    EXPECT_EQ(scalar("select count(*) from ACBM19LC where PACODIGO = 3 and LCLOTE = 700").asInt(), 0);
    // The settled title's withholding is posted by company 3 and its partner row
    // corrected to the net: its lot balances.
    importarTitulos(0, "914", QString::fromUtf8("01 Lançamentos Contábeis Efetuados com Sucesso!"), false);
    EXPECT_EQ(scalar("select list(PCCODIGO || ' ' || cast(LCVALORDEBITO as integer) || '/' || "
                     "cast(LCVALORCREDITO as integer), '; ') from (select * from ACBM19LC where PACODIGO = 3 and "
                     "LCDOCUMENTO = '0000003' order by LCSEQUENCIA)")
                  .asString(),
              "12 1000/0; 21 0/850; 24 0/150");
    EXPECT_EQ(diferenca(3, 914), Currency());
    EXPECT_EQ(scalar("select ICCONTABILIZAR from ALFM40IC where ICCODIGO = 1").asString(), "S");
}

// Company 3 imports branch 01's cash movements and reconciles its bank account's
// payment; then company 1 reconciles the same account. The movement company 3
// posted keeps its reconciled mark and history: company 1's reconcile and undo
// of it are refused, saying why; a movement nobody posted is reconciled, and a
// statement line still becomes a new movement.
TEST_F(EmpresasSeparadasTest, TheReconciliationInCompanyOneLeavesWhatCompanyThreeReconciled)
{
    using ledger::fmCtbConciliacaoBancaria;
    // Cash account 000010 is bank 001's; new movements' keys past the fixture's.
    exec("update ACXC9001 set BCCODIGO = '001' where CONTA = '000010'");
    scalar("select gen_id(GEN_XMCONTROLE, 100) from RDB$DATABASE");
    commit();
    const QString extrato = dir.filePath("extrato.ofx");
    test::escreverOFX1(extrato, {{"DEBIT", "20240310", "-250.00", "F001", "", "Pagto fornecedor"},
                                 {"CREDIT", "20240315", "100.00", "F002", "", "Deposito"}});
    // The window on bank 001 in March with the statement loaded, history option `opcao`.
    auto janela = [&](int opcao) -> ledger::TfmCtbConciliacaoBancaria& {
        ShowJanelaCtb("fmCtbConciliacaoBancaria");
        auto& f = ctb::test::Aberta(fmCtbConciliacaoBancaria);
        f.DefinirBanco("001");
        f.deDataIni->setDate(QDate(2024, 3, 1));
        f.deDataFim->setDate(QDate(2024, 3, 31));
        f.cbHistorico->setItemIndex(opcao - 1);
        driver.expectOpenFile(extrato);
        f.edCaminhoArquivo->browse();
        driver.verify();
        return f;
    };
    auto coluna = [&](int controle, const char* nome) {
        return scalar(QString("select coalesce(%1, '') from ACXM9201 where CONTROLE = :k").arg(nome), {{"k", controle}})
            .asString();
    };

    dm->AtivarEmpresa(3);
    importarFluxo("50", "Operação efetuada com sucesso!\rLançamentos efetuados", true);
    ASSERT_GT(scalar("select count(*) from ACBM19LC l join ACXM9201 m on m.LCSEQUENCIA = l.LCSEQUENCIA where "
                     "m.CONTROLE = 1 and l.PACODIGO = 3")
                  .asInt(),
              0);
    // A deposit on the bank's account that nobody has posted.
    exec("insert into ACXM9201 (CONTROLE, CONTA, CODIGO_BANCO, LOCAL, DATA_MVTO, VALOR_SAIDA, VALOR_ENTRADA, "
         "HISTORICO) values (9003, '000010', '000030', '01', '2024-03-15', 0, 100, 'Depósito')");
    commit();
    {
        // Company 3 reconciles its payment with the statement's text.
        auto& f = janela(1);
        driver.expectWarning("Lançamento Conciliado com Sucesso!");
        f.bbConciliar->click();
        driver.verify();
        f.Close();
    }
    ASSERT_EQ(coluna(1, "XMCONCILIADO"), "S");
    ASSERT_EQ(coluna(1, "HISTORICO"), "Pagto fornecedor");
    const auto antes = retratoComRegistros(3);

    dm->AtivarEmpresa(1);
    auto& f = janela(3);
    const QString recusa = QString::fromUtf8("Movimento 1 já contabilizado na empresa 3.");
    auto& movimentos = dm->quCXMov;
    ASSERT_EQ(movimentos.recordCount(), 2);
    // One by one: the payment is the current movement.
    movimentos.first();
    driver.expectWarning(recusa);
    f.bbConciliar->click();
    driver.verify();
    // Several at once: the payment and the deposit against both lines.
    f.CkMultiplaSelecao->setChecked(true);
    f.dbgdArquivoOFX->selectAllRows();
    f.dbgdCXMovimentoConciliacao->selectAllRows();
    driver.expectWarning(recusa);
    f.bbConciliar->click();
    driver.verify();
    driver.expectWarning(recusa);
    f.bbDesfazer->click();
    driver.verify();
    EXPECT_EQ(coluna(9003, "XMCONCILIADO"), "") << "a refused reconcile wrote the other movement";
    // The deposit nobody posted is company 1's to reconcile.
    f.CkMultiplaSelecao->setChecked(false);
    movimentos.last();
    f.cdsArquivo.last();
    driver.expectWarning("Lançamento Conciliado com Sucesso!");
    f.bbConciliar->click();
    driver.verify();
    EXPECT_EQ(coluna(9003, "XMCONCILIADO"), "S");
    EXPECT_EQ(coluna(9003, "HISTORICO"), "Deposito");
    // A statement line made a movement of the bank's account.
    f.dbgdArquivoOFX->clearRowSelection();
    f.cdsArquivo.first();
    driver.expectWarning("Informe a conta Destino.")
        .expectForm("fmPesquisaGeral", [](ui::Form& s) {
            auto* ed = s.findChild<ui::Edit*>("edFiltro");
            ed->setText("000030");
            ed->OnChange();
        })
        .expectWarning("Lançamento efetuado com sucesso.");
    f.bbInserirNovoLancamento->click();
    driver.verify();
    f.Close();
    EXPECT_EQ(scalar("select count(*) from ACXM9201 where CONTA = '000010'").asInt(), 3);
    EXPECT_EQ(diferentes(antes, retratoComRegistros(3)), QStringList())
        << "company 3's entries or the movements it posted changed";
}

// Each import of the registers kept by branch run as the program runs it, in a
// process of its own, in turn: company 3's run killed after its first document,
// company 1's run killed after its first document and run again, company 3's run
// again. Every movement (a transfer's two sides together), "PR" document (one on
// two days) and title ends posted once, all of it in one company, and each
// company's lots balance.
TEST_F(EmpresasSeparadasTest, KilledRunsBesideAnotherCompanyPostEachRegisterRowOnceInOneCompany)
{
    // A second transfer, of 20 March; a "PR" document whose items fall on 25 and
    // 26 March, the smallest rows of the book; two more payables.
    transferencia(3, QDate(2024, 3, 20), "D200", 90, "Transferência");
    documentoPR("000900", QDate(2024, 3, 15), 70, 30);
    documentoPR("000901", QDate(2024, 3, 25), 10, 20, true);
    for (const char* numero : {"0000004", "0000005"})
        pagavel(numero, 300, 300, QDate(2024, 3, 20), "Outro título");
    for (int empresa : {1, 3}) {
        dm->AtivarEmpresa(empresa);
        dm->GravarConfigEmpresa("IMPORTAR_PAGAR_RECEBER", "S");
    }
    commit();
    ::DestruirDataCtb();
    dm.reset();  // embedded: one process at a time may hold the file

    for (const QStringList& rotina : {QStringList{"rotina=fluxo"}, QStringList{"rotina=livro", "mapa"},
                                      QStringList{"rotina=pagar"}}) {
        SCOPED_TRACE(rotina.first().toStdString());
        for (const auto& [empresa, parar] : {std::pair{"3", true}, {"1", true}, {"1", false}, {"3", false}})
            test::RodarProcessoRotina(params, dir.filePath("maquina.ini"),
                                      rotina + QStringList{QString("empresa=") + empresa} +
                                          (parar ? QStringList{"parar=1"} : QStringList{}),
                                      parar);
    }

    // Read from an attachment of its own.
    db::Connection c(params);
    c.open();
    auto lista = [&c](const QString& sql) { return c.scalar(sql).asString(); };
    // Each movement: the companies of the entries made from it (XMCODIGO), and of the one it points to.
    EXPECT_EQ(lista("select list(m.CONTROLE || ':' || (select list(l.PACODIGO) from ACBM19LC l where l.XMCODIGO = "
                    "m.CONTROLE and l.LCMOVIMENTOTIPO = 'FC') || '>' || coalesce((select p.PACODIGO from ACBM19LC p "
                    "where p.LCSEQUENCIA = m.LCSEQUENCIA), 0), ' ') from (select * from ACXM9201 order by CONTROLE) m"),
              lista("select list(m.CONTROLE || ':' || t.PACODIGO || '>' || t.PACODIGO, ' ') from (select * from "
                    "ACXM9201 order by CONTROLE) m join ACBM19LC t on t.LCSEQUENCIA = m.LCSEQUENCIA"))
        << "a movement posted twice, or not where it points";
    EXPECT_EQ(c.scalar("select count(*) from ACXM9201 m where not exists (select 1 from ACBM19LC l where "
                       "l.LCSEQUENCIA = m.LCSEQUENCIA)")
                  .asInt(),
              0)
        << "a movement left unposted";
    // A transfer's two sides in one company.
    EXPECT_EQ(c.scalar("select count(*) from ACXM9201 m join ACXM9201 o on o.CONTROLE = m.LANCAMENTO join ACBM19LC "
                       "a on a.LCSEQUENCIA = m.LCSEQUENCIA join ACBM19LC b on b.LCSEQUENCIA = o.LCSEQUENCIA where "
                       "a.PACODIGO <> b.PACODIGO")
                  .asInt(),
              0)
        << "a transfer split between the companies";
    // Each "PR" document: its pairs, all in one company, and its pointer to one of them.
    EXPECT_EQ(lista("select list(LCDOCUMENTO || ':' || n || '/' || e, ' ') from (select LCDOCUMENTO, count(*) n, "
                    "count(distinct PACODIGO) e from ACBM19LC where LCMOVIMENTOTIPO = 'LF' and LCDOCUMENTO in "
                    "('000900', '000901') group by 1 order by 1)"),
              "000900:2/1 000901:4/1");
    EXPECT_EQ(c.scalar("select count(*) from ACEM1401 d where SERIE_DOC = 'PR' and not exists (select 1 from "
                       "ACBM19LC l where l.LCSEQUENCIA = d.LCRECODIGO and l.LCDOCUMENTO = d.DOCUMENTO)")
                  .asInt(),
              0);
    // Each title: its pair, once, in one company.
    EXPECT_EQ(lista("select list(LCDOCUMENTO || ':' || n || '/' || e, ' ') from (select LCDOCUMENTO, count(*) n, "
                    "count(distinct PACODIGO) e from ACBM19LC where LCEMITENTE = 'F0001' and LCLOTE = 910 group by 1 "
                    "order by 1)"),
              "0000001:2/1 0000004:2/1 0000005:2/1");
    // Each company's own book lines, in its own books.
    EXPECT_EQ(c.scalar("select count(*) from ALFM2001 f join ACBM19LC l on l.LCSEQUENCIA = f.LCSEQUENCIA where "
                       "l.PACODIGO <> f.IAUX2")
                  .asInt(),
              0);
    // Debits equal credits in each company's lot of each import.
    EXPECT_EQ(lista("select list(PACODIGO || '/' || LCLOTE, ' ') from (select PACODIGO, LCLOTE from ACBM19LC where "
                    "LCLOTE in (50, 700, 910) group by 1, 2 having sum(LCVALORDEBITO) <> sum(LCVALORCREDITO) "
                    "order by 1, 2)"),
              "");
}
