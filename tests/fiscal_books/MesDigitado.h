#pragma once
// A month typed in "Lançamentos do Livro Fiscal" as a new user types it on the
// sample company as it starts, where no operation is registered: every line
// with "Operação (Opcional)" left empty, and all but one with "Código Contábil
// (Operação)" empty too.

#include "DbControls.h"
#include "JanelaLivroFiscalTest.h"
#include "TavoCtb70.h"
#include "UiDriver.h"
#include "Udatamod.h"
#include "uLFMovimento.h"
#include "uLfMovIss1.h"

#include <QApplication>
#include <QTest>
#include <vector>

namespace ctb::test {

struct LinhaDigitada {
    const char* numero;
    const char* cfop;
    const char* emitente;
    const char* especie;
    const char* modelo;
    const char* data;  // the movement's and the document's
    const char* valor;  // the accounting value, and the ICMS base
    const char* aliquota;
    const char* icms;
    const char* estado;
    const char* conta = "";  // "Código Contábil (Operação)"; "" left empty
};

// March 2024 on the sample's partners: the sale 000801 of 1.000,00 (ICMS
// 170,00), the purchase 004702 of 500,00 (85,00), the transport document 000903
// of 150,00 (18,00), and a sale to another state, 000804 of 300,00 (36,00), the
// one that carries its accounting code (38, "Venda de Mercadorias").
inline const std::vector<LinhaDigitada>& MesDigitado()
{
    static const std::vector<LinhaDigitada> mes = {
        {"000801", "05102", "00001", "NF", "55", "05/03/2024", "1000,00", "17", "170,00", "SC"},
        {"004702", "01102", "00001", "NF", "55", "07/03/2024", "500,00", "17", "85,00", "SC"},
        {"000903", "01353", "00002", "CTE", "57", "11/03/2024", "150,00", "12", "18,00", "SC"},
        {"000804", "06102", "00003", "NF", "55", "14/03/2024", "300,00", "12", "36,00", "PR", "38"},
    };
    return mes;
}

// The book-entry window opened from the module's list, each line typed (F2, its
// fields from the keyboard, "&Salvar"), and "&Sair".
inline void DigitarMes(const std::vector<LinhaDigitada>& linhas = MesDigitado())
{
    ShowJanelaCtb("fmLFMovimento");
    fiscal_books::TfmLFMovimento& f = Aberta(fiscal_books::fmLFMovimento);
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    const auto aperta = [](QWidget* botao) {
        botao->setFocus();
        QTest::keyClick(botao, Qt::Key_Space);
    };
    for (const LinhaDigitada& l : linhas) {
        SCOPED_TRACE(l.numero);
        QTest::keyClick(f.windowHandle(), Qt::Key_F2);
        digita(f.dbedCFOP, l.cfop);
        digita(f.dbedEmitente, l.emitente);
        if (*l.conta)
            digita(f.dbedContaContabil, l.conta);
        digita(f.dbedEspecie, l.especie);
        digita(f.dbedSerie, "1");
        digita(f.dbedNumero, l.numero);
        digita(f.dbedDataMovimento, l.data);
        digita(f.dbedDataDocumento, l.data);
        digita(f.dbedValorContabil, l.valor);
        digita(f.dbedBaseICMS, l.valor);
        digita(f.dbedAliquotaICMS, l.aliquota);
        digita(f.dbedValorICMS, l.icms);
        // The state chosen in its list, as a click on it delivers it.
        const int estado = f.dbcbEstado->findText(l.estado);
        ASSERT_GE(estado, 0);
        f.dbcbEstado->setCurrentIndex(estado);
        emit f.dbcbEstado->activated(estado);
        digita(f.dbedModelo, l.modelo);
        aperta(f.bbSalvar);
        ASSERT_EQ(ug::dmGlobal->quLFMov.state(), db::DataSetState::Browse);
    }
    aperta(f.bbSair);
    QApplication::processEvents();
    ASSERT_FALSE(fiscal_books::fmLFMovimento);
}

// A service taken, typed in "Lançamento de ISSQN" as the window opens it (its
// operation "01"): 300,00 at 2 % of `fornecedor`, document 551 of 12/03/2024,
// its tax 6,00, on account 30.
inline void DigitarServicoISSQN(const char* fornecedor = "10")
{
    ShowJanelaCtb("fmLFCadastroISS");
    fiscal_books::TfmLfMovIss1& f = Aberta(fiscal_books::fmLfMovIss1);
    QApplication::setActiveWindow(&f);
    f.bbNovo->click();
    for (const auto& [campo, texto] : {std::pair{f.dbedFornecedor, fornecedor}, {f.dbedDocumento, "551"},
                                       {f.dbedDataServico, "120324"}, {f.dbedValorServico, "300,00"},
                                       {f.dbedAliquota, "2"}, {f.dbedContaContabil, "30"}}) {
        campo->setFocus();
        QTest::keyClick(campo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(campo, QString::fromUtf8(texto));
        QTest::keyClick(campo, Qt::Key_Tab);
    }
    f.bbSalvar->click();
    EXPECT_EQ(f.quALFM2001.state(), db::DataSetState::Browse);
    f.Close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace ctb::test
