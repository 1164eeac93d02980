/*
 * Saves and restores window placement and grid columns, runs the shared progress window and passes
 * register commands to whoever installed a handler. Settings go through dmGlobal->ConfigMaquina(),
 * so the data module must exist before a window or grid is restored or saved. A long job shows the
 * progress window, steps it, asks CanceladoPeloUsuario between steps and hides it at the end.
 */
#include "uJanela.h"
#include "uCancelamento.h"

#include "DbError.h"
#include "DbGrid.h"
#include "Placement.h"
#include "ProgressWindow.h"
#include "Udatamod.h"
#include "uMensagens.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableView>

namespace ug {

namespace {
// "Janela/" or "Grade/" plus the object name: two grids with the same object name share one
// layout, and renaming one loses its saved widths.
QString group(const QString& prefix, const QObject& o) { return prefix + u'/' + o.objectName(); }
}  // namespace

void CarregarConfiguracaoJanela(QWidget& window, bool, int, const QString&)
{
    ctb::ui::restorePlacement(window, dmGlobal->ConfigMaquina(), group(QStringLiteral("Janela"), window));
}

void SalvarConfiguracaoJanela(QWidget& window, bool, int, const QString&)
{
    ctb::ui::savePlacement(window, dmGlobal->ConfigMaquina(), group(QStringLiteral("Janela"), window));
    dmGlobal->ConfigMaquina().sync();
}

void SalvarConfiguracaoDBGrid(QTableView& grid, bool restore)
{
    const QString g = group(QStringLiteral("Grade"), grid);
    if (restore) {
        // A data grid keeps its columns in step: restored widths stay the user's whatever the font.
        if (auto* dbGrid = dynamic_cast<ctb::ui::DbGrid*>(&grid))
            dbGrid->restoreLayout(dmGlobal->ConfigMaquina(), g);
        else
            ctb::ui::restoreHeaderLayout(*grid.horizontalHeader(), dmGlobal->ConfigMaquina(), g);
    } else {
        ctb::ui::saveHeaderLayout(*grid.horizontalHeader(), dmGlobal->ConfigMaquina(), g);
        dmGlobal->ConfigMaquina().sync();
    }
}

ctb::ui::ProgressWindow& SplashForm()
{
    // QPointer turns null when the window is destroyed, so the next call makes a new one instead
    // of using a dead pointer.
    static QPointer<ctb::ui::ProgressWindow> window;
    if (!window)
        window = new ctb::ui::ProgressWindow();
    return *window;
}

void PreparaSplashForm(int count, const QString& text, const QString& action, bool cancelavel)
{
    // Called once a row: the action is compared in place, not copied.
    const QStringView a = QStringView(action).trimmed();
    // Case does not matter: "mostrar" and "ocultar" must match whole, "inc" is a prefix, and an
    // unknown action does nothing.
    if (a.compare(u"mostrar", Qt::CaseInsensitive) == 0)
        SplashForm().start(count, text, cancelavel);
    else if (a.startsWith(u"inc", Qt::CaseInsensitive))
        SplashForm().step(text);
    else if (a.compare(u"ocultar", Qt::CaseInsensitive) == 0)
        SplashForm().finish();
}

bool CanceladoPeloUsuario(const QString& feito)
{
    // Pending events run first, so that a click on the cancel button already waiting is seen by
    // the test below.
    ctb::ui::processMessages();
    if (!SplashForm().cancelled())
        return false;
    PreparaSplashForm(0, {}, QStringLiteral("Ocultar"));
    MostraAviso(QStringLiteral("Operação cancelada pelo usuário.\r") + feito, false);
    return true;
}

void PararSeConexaoPerdida(const std::exception& e, const QString& feito)
{
    // Other exceptions return at once and stay with the caller, which may go on with its next
    // item.
    const auto* perdida = dynamic_cast<const ctb::db::ConnectionLost*>(&e);
    if (!perdida)
        return;
    PreparaSplashForm(0, {}, QStringLiteral("Ocultar"));
    MostraAviso(perdida->userText() + u'\r' + feito, true);
}

namespace {
std::function<void(const QString&)>& cadastroPrincipal()
{
    static std::function<void(const QString&)> handler;
    return handler;
}
}  // namespace

void AbrirCadastroPrincipal(const QString& cadastro)
{
    if (cadastroPrincipal())
        cadastroPrincipal()(cadastro);
}

void DefinirCadastroPrincipal(std::function<void(const QString&)> handler) { cadastroPrincipal() = std::move(handler); }

}  // namespace ug
