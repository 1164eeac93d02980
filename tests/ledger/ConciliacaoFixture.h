#pragma once
// The reconciliation window's fixture: the bank's cash account and another one,
// movements written straight into the table, statement files in the test's folder.
#include "Controls.h"
#include "DbGrid.h"
#include "ExtratosOFX.h"
#include "FrameFixture.h"
#include "uCtbConciliacaoBancaria.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <functional>

using namespace ctb;
using namespace ctb::ledger;

namespace {

// The bank's cash account and another one, for movements that must never show.
const char* const ContaBanco = "000101";
const char* const OutraConta = "000102";

}  // namespace

class ConciliacaoBancariaTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        if (IsSkipped())
            return;
        dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO, TIPO_CONTA, CONTA_DE_BANCO, BCCODIGO) "
                              "values (:c, 'Banco do Brasil c/c', 'A', 'S', '001')",
                              {{"c", ContaBanco}});
        dm->Database1.execute("insert into ACXC9001 (CONTA, DESCRICAO, TIPO_CONTA, CONTA_DE_BANCO) "
                              "values (:c, 'Fornecedores', 'A', 'N')",
                              {{"c", OutraConta}});
    }
    void TearDown() override
    {
        if (fmCtbConciliacaoBancaria)
            fmCtbConciliacaoBancaria->Close();
        FrameTest::TearDown();
    }

    // A movement of `conta` towards the other of the two accounts (its counter
    // account); `contrapartida`, when given, is the movement on the other side.
    void movimento(int controle, const char* conta, const QDate& data, const char* entrada, const char* saida,
                   const QString& local, const QString& historico = QStringLiteral("Movimento"), int contrapartida = 0)
    {
        dm->Database1.execute(
            "insert into ACXM9201 (CONTROLE, CONTA, CODIGO_BANCO, LOCAL, DATA_MVTO, VALOR_ENTRADA, VALOR_SAIDA, HISTORICO, "
            "LANCAMENTO) values (:k, :c, :cb, :l, :dt, :e, :s, :h, :p)",
            {{"k", controle},
             {"c", conta},
             {"cb", QString(QString(conta) == ContaBanco ? OutraConta : ContaBanco)},
             {"p", contrapartida ? db::Value(contrapartida) : db::Value()},
             {"l", local},
             {"dt", data},
             {"e", *Currency::parse(entrada)},
             {"s", *Currency::parse(saida)},
             {"h", historico}});
    }

    TfmCtbConciliacaoBancaria& janela()
    {
        ShowJanelaCtb("fmCtbConciliacaoBancaria");
        return ctb::test::Aberta(fmCtbConciliacaoBancaria);
    }
    // The window with the bank and March 2024 chosen.
    TfmCtbConciliacaoBancaria& janelaDoBanco()
    {
        auto& f = janela();
        f.DefinirBanco("001");
        f.deDataIni->setDate(QDate(2024, 3, 1));
        f.deDataFim->setDate(QDate(2024, 3, 31));
        return f;
    }
    // Chooses the file in the window's dialog; the warnings it should bring, in order.
    void escolher(TfmCtbConciliacaoBancaria& f, const QString& arquivo, const std::vector<const char*>& avisos = {})
    {
        driver.expectOpenFile(arquivo);
        for (const char* a : avisos)
            driver.expectWarning(QString::fromUtf8(a));
        f.edCaminhoArquivo->browse();
    }
    QString ofxPadrao()
    {
        const QString caminho = dir.filePath("extrato.ofx");
        test::escreverOFX1(caminho, test::extratoPadrao());
        return caminho;
    }
    QStringList barra(const ui::StatusBar& b)
    {
        QStringList t;
        for (int i = 0; i < b.panelCount(); ++i)
            t << b.panelText(i);
        return t;
    }
    // The movements listed, as "CONTROLE" texts in list order.
    QStringList movimentos()
    {
        QStringList out;
        auto& q = dm->quCXMov;
        if (!q.isActive())
            return out;
        q.recordCount();  // every row
        for (int r = 0; r < q.rowCount(); ++r)
            out << q.rowValue(r, q.fieldByName("CONTROLE")).asString();
        return out;
    }
};
