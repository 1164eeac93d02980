#pragma once
// Tests on the fiscal-book report window: the window opened through its
// dispatcher row, a report picked in its tree, and the window closed after.

#include "FrameFixture.h"
#include "FiscalFixture.h"
#include "Controls.h"
#include "Preview.h"
#include "TextoPdf.h"
#include "UiDriver.h"
#include "udmRelCTB.h"
#include "uLFRelatorios64.h"

#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

// Over any window fixture `Base`, so a test of another window's fixture can
// search the reports too.
template <class Base>
class JanelaRelatoriosTest : public Base {
protected:
    void TearDown() override
    {
        if (ctb::frame::fmLFRelatorios64)
            ctb::frame::fmLFRelatorios64->Close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Base::TearDown();
    }

    ctb::fiscal_reports::TfmLFRelatorios64& fm()
    {
        if (!ctb::frame::fmLFRelatorios64) {
            ctb::fiscal_reports::InstanciaLFRelatorios64()->Show();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&ctb::test::Aberta(ctb::frame::fmLFRelatorios64)));
        }
        return dynamic_cast<ctb::fiscal_reports::TfmLFRelatorios64&>(ctb::test::Aberta(ctb::frame::fmLFRelatorios64));
    }
    // The report lines of `cdsVertical`, in order.
    static QStringList linhasDe(ctb::db::ClientDataSet& v)
    {
        QStringList out;
        for (v.first(); !v.eof(); v.next())
            out << v.fieldByName("DESCRICAO").asString();
        return out;
    }
    // Picks the node by its captions below the root ("" picks the root itself).
    void selecionar(const QString& caminho)
    {
        ctb::ui::TreeView& tv = *fm().tvRelatorios;
        QTreeWidgetItem* no = tv.topLevelItem(0);
        if (!caminho.isEmpty())
            for (const QString& parte : caminho.split(QStringLiteral(" > "))) {
                QTreeWidgetItem* filho = nullptr;
                for (int i = 0; no && i < no->childCount() && !filho; ++i)
                    if (no->child(i)->text(0) == parte)
                        filho = no->child(i);
                no = filho;
            }
        ASSERT_NE(no, nullptr) << caminho.toStdString();
        tv.setCurrentItem(no);
    }
    // "&Pesquisar" of a register over March 2024 with the options at those
    // positions ticked and the others not; the grid's lines.
    QStringList pesquisar(const QString& relatorio, std::initializer_list<int> opcoes = {})
    {
        selecionar(relatorio);
        for (int i = 0; i < fm().cklsOpcoesRel->count(); ++i)
            fm().cklsOpcoesRel->setChecked(i, std::find(opcoes.begin(), opcoes.end(), i) != opcoes.end());
        fm().deDataDe->setDate(QDate(2024, 3, 1));
        fm().deDataAte->setDate(QDate(2024, 3, 31));
        fm().btPesquisar->click();
        return linhasDe(fm().cdsVertical);
    }
};
using LFRelatoriosJanelaTest = JanelaRelatoriosTest<FrameTest>;

// The window's loaders over book records each test writes with the fixture.
class LFLivrosJanelaTest : public LFRelatoriosJanelaTest {
protected:
    void SetUp() override
    {
        LFRelatoriosJanelaTest::SetUp();
        if (!IsSkipped())
            fx = std::make_unique<ctb::test::FiscalFixture>(dm->Database1);
    }

    // Columns `de` (from 1) to `ate` of a line, trimmed.
    static QString col(const QString& linha, int de, int ate) { return linha.mid(de - 1, ate - de + 1).trimmed(); }
    // A register's lines up to its rule, and `n` lines after it.
    static QStringList corpoDe(const QStringList& l) { return l.mid(0, l.indexOf(QString(300, u'-'))); }
    static QStringList totaisDe(const QStringList& l, int n) { return l.mid(l.indexOf(QString(300, u'-')) + 1, n); }

    // "&Visualizar", the preview saved as PDF, and the PDF's text.
    QString textoDoPdf()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("relatorio.pdf");
        driver.expectForm(QStringLiteral("fmVisualizadorRelatorio"), [](ctb::ui::Form& f) {
            QTest::mouseClick(dynamic_cast<ctb::report::PreviewWindow&>(f).bbSalvar, Qt::LeftButton);
        });
        driver.expectSaveFile(pdf);
        fm().btVisualizar->click();
        driver.verify();
        return ctb::test::TextoPdf(pdf);
    }

    std::unique_ptr<ctb::test::FiscalFixture> fx;
};
