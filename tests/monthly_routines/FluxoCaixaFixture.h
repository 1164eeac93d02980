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
    ctb::monthly_routines::TfmCtbRotinaMensal& abrir()
    {
        ShowJanelaCtb("fmCtbRotinaMensal");
        auto& f = *ctb::monthly_routines::fmCtbRotinaMensal.get();
        f.pcRotinas->setActivePage(f.tsImportacaoFluxo);
        f.mdImDataIni->setStoredText("01/03/24");
        f.mdImDataFim->setStoredText("31/03/24");
        return f;
    }
};
