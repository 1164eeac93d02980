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
