#pragma once
// Cash movements for the tests of the cash-flow tab: each movement names its
// counterpart, a pair is both sides of one payment; the tab opened on March 2024.

#include "Controls.h"
#include "ImportacaoFixture.h"

class FluxoCaixaFixture : public ImportacaoTest {
protected:
    // One movement: `controle` on `conta` towards `contra`, its counterpart `lancamento`.
    void movimento(int controle, int lancamento, const QString& conta, const QString& contra, const QString& local,
                   const QDate& data, const QString& documento, const QString& saida, const QString& entrada,
                   const QString& cheque = {}, const QString& historico = QStringLiteral("Hist"),
                   const ctb::db::Value& centroCusto = {})
    {
        using ctb::db::Value;
        exec("insert into ACXM9201 (CONTROLE, LANCAMENTO, CONTA, CODIGO_BANCO, LOCAL, DATA_MVTO, NUMERO_DOCUMENTO, "
             "CHNUMERO, VALOR_SAIDA, VALOR_ENTRADA, HISTORICO, CCCODIGO) "
             "values (:k, :l, :c, :b, :f, :d, :n, :ch, :s, :e, :h, :cc)",
             {{"k", controle},
              {"l", lancamento},
              {"c", conta},
              {"b", contra},
              {"f", local},
              {"d", data},
              {"n", documento},
              {"ch", cheque.isEmpty() ? Value() : Value(cheque)},
              {"s", saida},
              {"e", entrada},
              {"h", historico},
              {"cc", centroCusto}});
    }
    // A payment of `valor` from `conta` to `contra` (keys k and k + 1).
    void par(int k, const QString& conta, const QString& contra, const QString& local, const QDate& data,
             const QString& documento, const QString& valor, const QString& cheque = {},
             const QString& historico = QStringLiteral("Hist"), const ctb::db::Value& centroCusto = {})
    {
        movimento(k, k + 1, conta, contra, local, data, documento, valor, "0", cheque, historico, centroCusto);
        movimento(k + 1, k, contra, conta, local, data, documento, "0", valor, cheque, historico, centroCusto);
    }
    // Cash accounts 000010 (cash, ledger 9110), 000020 (bank, 9120), 000030
    // (suppliers, 9130), 000040 (customers, 9140) and 000060 (no ledger account),
    // each linked for branch "01" to 9151 (debit) and 9152 (credit); a supplier and
    // a customer.
    void contasDoFluxo()
    {
        for (int codigo : {9110, 9120, 9130, 9140, 9151, 9152, 9161, 9162, 9171, 9172, 12345678})
            exec("insert into ACBC15PC (PCCODIGO, PCDESCRICAO, PCTIPO, PACODIGO) values (:c, 'Conta ' || :d, 'A', 1)",
                 {{"c", codigo}, {"d", codigo}});
        struct Conta {
            const char *conta, *descricao, *contabil, *banco;
        } contas[] = {{"000010", "Caixa", "9110", "N"},
                      {"000020", "Banco", "9120", "S"},
                      {"000030", "Fornecedores", "9130", "N"},
                      {"000040", "Clientes", "9140", "N"},
                      {"000060", "Sem conta", nullptr, "N"}};
        for (const Conta& c : contas) {
            exec("insert into ACXC9001 (CONTA, DESCRICAO, CONTA_CONTABIL, CONTA_DE_BANCO, XCMODO) "
                 "values (:c, :d, :k, :b, 'A')",
                 {{"c", c.conta}, {"d", c.descricao}, {"k", c.contabil ? ctb::db::Value(c.contabil) : ctb::db::Value()},
                  {"b", c.banco}});
            exec("insert into ACXC94XP (XPID, XPLOCAL, XCCODIGO, PCCODIGODEBITO, PCCODIGOCREDITO) "
                 "values ('F', '01', :c, 9151, 9152)",
                 {{"c", c.conta}});
        }
        exec("insert into AUGC0501 (FCOD, FNOME) values ('F01', 'Fornecedor Um')");
        exec("insert into AUGC0301 (CODIGO_CLIENTE, NOME) values ('C01', 'Cliente Um')");
        commit();
    }
    // The closing message of a run that posted `n` entries.
    static QString sucesso(int n)
    {
        return QStringLiteral("Operação efetuada com sucesso!\rLançamentos efetuados: %1").arg(n);
    }
    // "&Executar" to the end: the count said, "Não" to opening the lot.
    void executar(ctb::monthly_routines::TfmCtbRotinaMensal& f, int lancados)
    {
        driver.expectWarning(sucesso(lancados));
        driver.expectQuestion("Deseja abrir lançamentos gerados?", "Não");
        f.bbExecutar->click();
        driver.verify();
    }
    ctb::monthly_routines::TfmCtbRotinaMensal& abrir()
    {
        ShowJanelaCtb("fmCtbRotinaMensal");
        auto& f = ctb::test::Aberta(ctb::monthly_routines::fmCtbRotinaMensal);
        f.pcRotinas->setActivePage(f.tsImportacaoFluxo);
        f.mdImDataIni->setStoredText("01/03/24");
        f.mdImDataFim->setStoredText("31/03/24");
        return f;
    }
};
