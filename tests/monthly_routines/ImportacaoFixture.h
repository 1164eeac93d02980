#pragma once
// The monthly routines window's import tabs: a fixture that closes the window
// after each test and writes rows straight into the database.

#include "FiscalFixture.h"
#include "FrameFixture.h"
#include "uCtbRotinaMensal.h"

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
