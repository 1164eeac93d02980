#pragma once
// The monthly routines window's import tabs: a fixture that closes the window
// after each test and writes rows straight into the database.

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
};
