#pragma once
// What the keyboard tests of the module's windows share: buttons that record
// their clicks instead of acting, and a window opened as the main program does.
#include "Controls.h"
#include "PackageFixture.h"
#include "TavoCtb70.h"
#include "uRegistroJanelas.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <map>

// Every button of a window answers a click by being counted instead of acting,
// until this is destroyed.
class ButtonRecorder {
public:
    explicit ButtonRecorder(QWidget& window)
    {
        for (auto* b : window.findChildren<ctb::ui::Button*>()) {
            m_saved.emplace(b, b->OnClick);
            b->OnClick = [this, b] { clicked << b->objectName(); };
        }
    }
    ~ButtonRecorder()
    {
        for (auto& [b, onClick] : m_saved)
            b->OnClick = onClick;
    }
    QStringList clicked;

private:
    std::map<ctb::ui::Button*, std::function<void()>> m_saved;
};

// The module's modeless windows: the dispatcher's (but its two modal grids,
// "fmLFCadastroFaixaEPP" and "fmLFCadastroImposto") and the program's own.
struct JanelaDoModulo {
    QString nome;
    bool programa;
};
inline std::vector<JanelaDoModulo> janelasModeless()
{
    std::vector<JanelaDoModulo> out;
    for (const QString& nome : ctb::frame::NomesJanelas())
        if (nome != "fmLFCadastroFaixaEPP" && nome != "fmLFCadastroImposto")
            out.push_back({nome, false});
    for (const char* nome : {"fmCtbLancamentoCorrelacionados", "fmCtbLalur", "fmCtbDLPAFatContab", "fmCtbDLPADemonstracao",
                             "fmLFGNREReceitas", "fmApuracaoImpostos", "fmLFGuiaEPPSimples", "fmLFSintegra64"})
        out.push_back({QString::fromLatin1(nome), true});
    return out;
}

// The window of that name, through the dispatcher or, for the program's own
// windows, as the main program creates it; active.
inline ctb::ui::Form* openWindow(const QString& name, bool program)
{
    const auto before = PackageTest::visibleForms();
    if (program)
        CriaJanelaCtb(name.toUtf8().constData());
    else
        ShowJanelaCtb(name.toUtf8().constData());
    ctb::ui::Form* f = PackageTest::newForm(before);
    if (f)
        QTest::qWaitForWindowActive(f);
    return f;
}

// The page of every tab widget that holds `w` made current, as the code makes it
// (a page's own rules, a search on entering it, do not run).
inline void abrirPaginaDe(QWidget& janela, QWidget* w)
{
    for (auto* abas : janela.findChildren<QTabWidget*>())
        for (int i = 0; i < abas->count(); ++i)
            if (abas->widget(i)->isAncestorOf(w) && abas->isTabVisible(i)) {
                if (auto* paginas = dynamic_cast<ctb::ui::PageControl*>(abas))
                    paginas->setActivePage(static_cast<ctb::ui::TabSheet*>(abas->widget(i)));
                else
                    abas->setCurrentIndex(i);
            }
}

// Types into a control as a user does, over what it shows: letters outside ASCII
// go as the text of a key, as a keyboard sends them.
inline void digitar(QWidget* w, const QString& texto)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->selectAll();
    if (auto* m = qobject_cast<QPlainTextEdit*>(w))
        m->selectAll();
    for (QChar c : texto)
        if (c.unicode() < 128)
            QTest::keyClick(w, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
}
