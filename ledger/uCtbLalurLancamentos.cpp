// The LALUR window's entries tab: the entries of a period in a grid over the
// data module's quCtbLalur, whose rules number and commit each row.
#include "uCtbLalur.h"

#include "Controls.h"
#include "DbGrid.h"
#include "Udatamod.h"
#include "uDataCtb.h"
#include "uMensagens.h"
#include "uPesqCtbConta.h"
#include "uPesquisa.h"
#include "uPesquisaGeral.h"
#include "uRegistro.h"
#include "uSeleciona.h"

#include <QVBoxLayout>

namespace ctb::ledger {

using frame::dmCtb;

// Builds the tab once: grid, status bar, layout and then the handlers. The grid edits the data
// module's query in place through dsLctosLalur, so a change to a cell is a change to the current
// record of quCtbLalur.
void TfmCtbLalur::montarLancamentos()
{
    dbgdLctosLalur = new ui::DbGrid(QStringLiteral("dbgdLctosLalur"), tsLctos);
    dbgdLctosLalur->setDataSource(&dsLctosLalur);
    // The three accounts and the standard history are picked with the ellipsis.
    for (auto [campo, reticencias] : {std::pair{"LADATA", false}, std::pair{"LAVALOR", false},
                                      std::pair{"LAPARTEA", true}, std::pair{"LAPARTEBDEBITO", true},
                                      std::pair{"LAPARTEBCREDITO", true}, std::pair{"HCCODIGO", true},
                                      std::pair{"LAHISTORICO", false}}) {
        auto& c = dbgdLctosLalur->addColumn(QString::fromLatin1(campo));
        if (reticencias)
            c.setButtonStyle(ui::GridColumn::ButtonStyle::Ellipsis);
    }
    stInfoLctos = new ui::StatusBar(QStringLiteral("stInfoLctos"), tsLctos);
    stInfoLctos->addPanel(200, QStringLiteral("Total de Registros: 0"));
    stInfoLctos->addPanel(-1, QStringLiteral("F4 - Pesquisa Período"));
    auto* layout = new QVBoxLayout(tsLctos);
    layout->addWidget(dbgdLctosLalur, 1);
    layout->addWidget(stInfoLctos);

    dbgdLctosLalur->OnTitleClick = [this](int coluna) { ug::OrdenarPorColuna(*dbgdLctosLalur, coluna); };
    dbgdLctosLalur->OnEditButtonClick = [this] { botaoDaGrade(); };
}

// Reopens the query for one company and an optional period. An invalid date leaves that side of
// the period open, so two invalid dates bring all the company's entries.
void TfmCtbLalur::CarregaLctosLalur(int empresa, const QDate& inicial, const QDate& final)
{
    db::Query& q = dmCtb->quCtbLalur;
    ug::SalvarAlteracoes(q);  // a typed row is not dropped by the reload
    try {
        QString sql = QStringLiteral("select * from ACBM30LA where LACODIGO is not null and PACODIGO = :empresa");
        // A date is a day: the last one counts whatever the entry's time.
        if (inicial.isValid())
            sql += QStringLiteral(" and LADATA >= :inicial");
        if (final.isValid())
            sql += QStringLiteral(" and LADATA < :final");
        q.setSql(sql);
        q.setParam(QStringLiteral("empresa"), empresa);
        // The date parameters are set under the same tests that put them in the statement, so the
        // two must change together.
        if (inicial.isValid())
            q.setParam(QStringLiteral("inicial"), QDateTime(inicial, QTime(0, 0)));
        // The upper bound is midnight of the following day, excluded. With a final date of 31
        // January the test is LADATA < 1 February 00:00, so an entry at 18:30 on the 31st is still
        // listed.
        if (final.isValid())
            q.setParam(QStringLiteral("final"), QDateTime(final.addDays(1), QTime(0, 0)));
        q.open();
    } catch (const std::exception& e) {
        // An abort goes on to the caller so that it stops too; other errors are shown here.
        if (ug::OperacaoAbortada(e))
            throw;
        ug::MostraErro(QStringLiteral("Erro ao Carregar registros de Movimento Lalur.\r") + ug::TratarExcecao(e));
    }
}

// Both dates start as today, and giving up either prompt leaves the grid as it was. An initial
// date after the final one simply matches no entries.
void TfmCtbLalur::teclaF4()
{
    QDate inicial = QDate::currentDate(), final = QDate::currentDate();
    if (!ug::SelecionaData(QStringLiteral("Entrada de Dados"), QStringLiteral("Informe o Período Inicial dos Lançamentos Lalur."),
                           inicial))
        return;
    if (!ug::SelecionaData(QStringLiteral("Entrada de Dados"), QStringLiteral("Informe o Período Final dos Lançamentos Lalur."),
                           final))
        return;
    CarregaLctosLalur(ug::dmGlobal->iEmpresaAtiva, inicial, final);
}

// Fills the selected cell from a search window. The three account columns share one branch because
// the chosen code goes to whichever field was selected; other columns do nothing.
void TfmCtbLalur::botaoDaGrade()
{
    db::Field* campo = dbgdLctosLalur->selectedField();
    if (!campo)
        return;
    db::Query& q = dmCtb->quCtbLalur;
    const QString nome = campo->fieldName().toUpper();
    if (nome == u"LAPARTEA" || nome == u"LAPARTEBDEBITO" || nome == u"LAPARTEBCREDITO") {
        int conta = 0;
        QString descricao;
        if (!SelecionaCtbConta(conta, descricao))
            return;
        // Editing starts only after a choice was made, so a cancelled search leaves the record
        // untouched. A record already being inserted or edited keeps its state, and posting is
        // left to the grid or to the next save.
        if (q.state() == db::DataSetState::Browse)
            q.edit();
        q.fieldByName(nome).setValue(conta);
    } else if (nome == u"HCCODIGO") {
        QString codigo, descricao, nada;
        if (!ug::SelecionaPesquisaGeral(33, codigo, descricao, nada, QStringLiteral("hcCodigo"), QStringLiteral("hcDescricao")))
            return;
        if (q.state() == db::DataSetState::Browse)
            q.edit();
        q.fieldByName(nome).setAsString(codigo);
    }
}

}  // namespace ctb::ledger
