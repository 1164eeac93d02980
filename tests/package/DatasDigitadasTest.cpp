// A date typed in any window, as a user types it: every date editor keeps a
// four-digit year and reads a two-digit one by the one rule, whatever mask its
// window or field gives it, in fields and in grid cells alike.
#include "Controls.h"
#include "DataSet.h"
#include "DbControls.h"
#include "DbGrid.h"
#include "Teclado.h"
#include "uDataCtb.h"
#include "uLFLancamentoDCTF.h"

#include <QTest>

using namespace ctb;
using namespace ctb::frame;

namespace {

using DatasDigitadas = PackageTest;

// The window's controls of a class of ours (no meta-object of their own: found by their C++ type).
template <class T>
std::vector<T*> controles(QWidget& janela)
{
    std::vector<T*> out;
    for (QWidget* w : janela.findChildren<QWidget*>())
        if (auto* t = dynamic_cast<T*>(w))
            out.push_back(t);
    return out;
}

const QDate kDia(2024, 3, 25);
// "24" is 2024 by the one rule for two-digit years.
const char* const kDigitadas[] = {"25/03/2024", "250324", "25/03/24"};

bool ehData(const db::Field* f)
{
    return f && (f->dataType() == db::FieldType::Date || f->dataType() == db::FieldType::DateTime);
}

// The field's date, or its text when it holds no date.
std::string lido(const db::Field& f)
{
    return f.isNull() ? std::string("(nada)") : f.asDate().toString(Qt::ISODate).toStdString();
}

// Every date editor of the window, each date typed over what it shows: the
// window's own date fields, the fields of a new row (its "Novo"), and the date
// cells of a new row of each grid that takes typing. Returns how many editors.
int digitarDatas(ui::Form& janela)
{
    int editores = 0;
    for (auto* e : controles<ui::DateEdit>(janela)) {
        abrirPaginaDe(janela, e);
        if (!e->isVisible() || !e->isEnabled() || e->isReadOnly())
            continue;
        SCOPED_TRACE(e->objectName().toStdString());
        ++editores;
        const QString antes = e->storedText();
        for (const char* t : kDigitadas) {
            QApplication::setActiveWindow(&janela);
            e->setFocus(Qt::TabFocusReason);
            digitar(e, QString::fromLatin1(t));
            EXPECT_EQ(e->date(), kDia) << t << " shown as " << e->displayText().toStdString();
        }
        e->setStoredText(antes);
    }

    std::vector<ui::DbEdit*> campos;
    for (auto* e : controles<ui::DbEdit>(janela))
        if (ehData(e->field()) && (e->editMask().isEmpty() || e->editMask().isDate()))  // not a month
            campos.push_back(e);
    if (!campos.empty()) {
        for (const char* nome : {"bbNovo", "btNovo"})
            if (auto* novo = janela.findChild<ui::Button*>(QLatin1String(nome)); novo && novo->isEnabled())
                novo->click();
        for (ui::DbEdit* e : campos) {
            abrirPaginaDe(janela, e);
            if (!e->isVisible() || !e->isEnabled() || e->isReadOnly())
                continue;
            SCOPED_TRACE(e->objectName().toStdString());
            ++editores;
            for (const char* t : kDigitadas) {
                QApplication::setActiveWindow(&janela);
                e->setFocus(Qt::TabFocusReason);
                digitar(e, QString::fromLatin1(t));
                QTest::keyClick(e, Qt::Key_Tab);
                EXPECT_EQ(e->field()->asDate(), kDia)
                    << t << ": " << lido(*e->field()) << " shown as " << e->text().toStdString();
            }
        }
        for (ui::DbEdit* e : campos)
            if (db::DataSet* d = e->dataSource()->dataSet(); d && d->isEditing())
                d->cancel();
    }

    for (auto* grade : controles<ui::DbGrid>(janela)) {
        db::DataSet* d = grade->dataSet();
        if (grade->isReadOnly() || !d || !d->isActive())
            continue;
        for (int c = 0; c < grade->columnCount(); ++c) {
            db::Field* f = grade->column(c).field();
            if (!ehData(f) || !grade->column(c).visible() || grade->column(c).readOnly() || f->readOnly())
                continue;
            abrirPaginaDe(janela, grade);
            SCOPED_TRACE(grade->objectName().toStdString() + " " + f->fieldName().toStdString());
            ++editores;
            QApplication::setActiveWindow(&janela);
            grade->setFocus();
            d->append();
            for (const char* t : kDigitadas) {
                grade->setSelectedIndex(c);
                for (QChar k : QString::fromLatin1(t))
                    QTest::keyClick(QApplication::focusWidget(), k.toLatin1());
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                EXPECT_EQ(f->asDate(), kDia) << t << ": " << lido(*f);
            }
            if (d->isEditing())
                d->cancel();
        }
    }
    return editores;
}

}  // namespace

// Every window with a date, the dispatcher's, the program's own and the DCTF
// records the entry window opens: each date editor × "25/03/2024", "250324" and
// "25/03/24" holds 25/03/2024.
TEST_F(DatasDigitadas, EveryDateEditorKeepsTheYearTypedAndReadsTwoDigitsByOneRule)
{
    int editores = 0;
    QStringList comDatas;
    for (const JanelaDoModulo& j : janelasModeless()) {
        SCOPED_TRACE(j.nome.toStdString());
        ui::Form* f = openWindow(j.nome, j.programa);
        ASSERT_NE(f, nullptr);
        const int n = digitarDatas(*f);
        if (n > 0)
            comDatas << j.nome;
        editores += n;
        f->Close();
        ASSERT_FALSE(f->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    {
        SCOPED_TRACE("fmLFLancamentoDCTF");
        ui::createForm(ledger::fmLFLancamentoDCTF);
        ledger::fmLFLancamentoDCTF->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ledger::fmLFLancamentoDCTF.get()));
        const int n = digitarDatas(*ledger::fmLFLancamentoDCTF.get());
        EXPECT_GE(n, 2);
        editores += n;
        ledger::fmLFLancamentoDCTF->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The windows the user types a date in, each with its editors reached.
    for (const char* nome : {"fmCtbLancamento", "fmCtbRelatorios", "fmCtbRotinaMensal", "fmCtbTermo", "fmLFMovimento",
                             "fmLFRelatorios", "fmLFConversao", "fmLFCadastroISS", "fmLFRelatorios64",
                             "fmCtbConciliacaoBancaria", "fmCtbLancamentoCorrelacionados", "fmCtbLalur",
                             "fmApuracaoImpostos", "fmLFSintegra64"})
        EXPECT_TRUE(comDatas.contains(QLatin1String(nome))) << nome;
    EXPECT_GT(editores, 40);
}
