// Every road that reopens, re-sorts or closes an editable dataset keeps the row
// being typed: a modified row is saved first, an untouched one is cancelled, and
// a row its rules refuse stays in edit with its message while the road stops.
#include "Controls.h"
#include "EntryWindowFixture.h"
#include "Query.h"
#include "uLFLancamentoDCTF.h"

#include <QHeaderView>

using namespace ctb;
using ctb::ui::Form;

namespace {

// Untouched means the dataset is in edit or insert with nothing typed. Valid and Refused both
// start from a new row, and Refused leaves it in a form that its save rules reject.
enum class Pending { Untouched, Valid, Refused };
const Pending AllStates[] = {Pending::Untouched, Pending::Valid, Pending::Refused};

const char* nameOf(Pending p)
{
    return p == Pending::Untouched ? "untouched" : p == Pending::Valid ? "valid" : "refused";
}

}  // namespace

TEST_F(EntryWindowTest, EveryRoadThatReopensTheGridSavesOrKeepsTheTypedRow)
{
    // The window is shown and made active before the loop, because the F4 and F8 roads press real
    // keys and those go to the active window.
    ShowJanelaCtb("fmCtbLancamento");
    QApplication::setActiveWindow(fmCtbLancamento.get());
    db::Query& q = data().quCtbLanc;
    struct Road {
        const char* name;
        std::function<void()> goesOn;  // queues what the road shows when it goes on
        std::function<void()> run;
        std::function<void()> ran;     // checks it went on
    } roads[] = {
        {"F4", [&] { driver.expectForm("fmSelecionaData", {}, ui::ModalResult::Cancel); },
         [&] { key(Qt::Key_F4); }, [] {}},
        {"F8", [&] { driver.expectForm("fmPesquisaCtbLancamento", {}, ui::ModalResult::Cancel); },
         [&] { key(Qt::Key_F8); }, [] {}},
        {"CarregaCtbLancamento", [] {}, [] { CarregaCtbLancamento(3); },
         [&] { EXPECT_EQ(q.fieldByName("LCSEQUENCIA").asInteger(), 3); }},
        {"title click", [] {},
         [&] {
             // The click point is worked out in viewport coordinates and sent to the viewport,
             // because that is the widget of a header view that receives mouse events. Section 4
             // is an arbitrary column here; the check is only that the SQL gains an order.
             QHeaderView* header = grid().horizontalHeader();
             const QRect title(header->sectionViewportPosition(4), 0, header->sectionSize(4), header->height());
             QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title.center());
         },
         [&] { EXPECT_TRUE(q.sql().contains("order by", Qt::CaseInsensitive)); }},
    };
    for (const Road& road : roads)
        for (Pending state : AllStates) {
            SCOPED_TRACE(std::string(road.name) + ", " + nameOf(state));
            // Every turn loads entry 5 again, so the row and position left by the previous road do
            // not decide the result of this one.
            fmCtbLancamento->CarregaLancamento(5);
            grid().setFocus();
            // Untouched edits the loaded entry, while the other two append. The refused row
            // differs from the valid one only in lacking LCVALORDEBITO, so it has neither a debit
            // nor a credit and earns the warning queued below.
            if (state == Pending::Untouched) {
                q.edit();
            } else {
                q.append();
                q.fieldByName("PCCODIGO").setValue(5);
                q.fieldByName("LCCONTRAPARTIDA").setValue(6);
                if (state == Pending::Valid)
                    q.fieldByName("LCVALORDEBITO").setValue(100);
            }
            // The baselines are read after typing and before the road runs. The typed row is not
            // yet posted, so a save shows up as a difference.
            const qint64 entries = entryCount(), lines = audits("ACBM19LC");
            const QString sql = q.sql();
            // For a refused row only the warning is queued, not the form of the road, because the
            // road has to stop before it shows anything.
            if (state == Pending::Refused)
                driver.expectWarning("Valor de débito e/ou crédito inválidos.");
            else
                road.goesOn();
            road.run();
            driver.verify();
            if (state == Pending::Refused) {
                EXPECT_EQ(q.state(), db::DataSetState::Insert);
                EXPECT_EQ(q.fieldByName("PCCODIGO").asInteger(), 5);
                EXPECT_EQ(q.sql(), sql);  // nothing reopened
                // The row was kept in insert on purpose, so the test drops it before the next turn
                // loads the entry again.
                q.cancel();
            } else {
                // Saving and cancelling both end in Browse; the counts below tell them apart.
                EXPECT_EQ(q.state(), db::DataSetState::Browse);
                road.ran();
            }
            // The valid row is stored with its mirror and its audit line; nothing else writes.
            EXPECT_EQ(entryCount(), entries + (state == Pending::Valid ? 2 : 0));
            EXPECT_EQ(audits("ACBM19LC"), lines + (state == Pending::Valid ? 1 : 0));
        }
}

TEST_F(FrameTest, ClosingTheDctfWindowOrAGenericGridSavesOrKeepsTheTypedRow)
{
    struct Window {
        const char* name;
        // A reference to the data module's own dataset, so the callback types into the same object
        // that the window shows and that is checked after closing.
        db::Query& dataset;
        const char* table;
        // Held apart from table because the two can differ in case, as ALFC29EF and ALFC29ef do.
        const char* auditTable;  // as the rules write it
        std::function<void()> open;
        std::function<void(db::DataSet&)> typeValid, typeRefused;
        const char* refusal;
    } windows[] = {
        {"fmLFLancamentoDCTF", data().quLFLancDCTF, "ALFM22ED", "ALFM22ED",
         [] {
             ui::createForm(ledger::fmLFLancamentoDCTF);
             ledger::fmLFLancamentoDCTF->ShowModal();
         },
         [](db::DataSet& d) { d.fieldByName("EDNUMREFERENCIA").setValue("NOVA"); },
         [](db::DataSet& d) { d.fieldByName("EDCODIGO").clear(); }, "Campo obrigatório não informado: Código."},
        {"fmPesquisa", data().quLFFaixasEPP, "ALFC29EF", "ALFC29ef", [] { ShowJanelaCtb("fmLFCadastroFaixaEPP"); },
         [](db::DataSet& d) {
             d.fieldByName("EFCODIGO").setValue(50);
             d.fieldByName("EFVALORINICIAL").setValue(1);
         },
         [](db::DataSet& d) { d.fieldByName("EFCODIGO").setValue(51); }, "Valor inicial e final inválidos."},
    };
    for (const Window& w : windows)
        for (Pending state : AllStates) {
            SCOPED_TRACE(std::string(w.name) + ", " + nameOf(state));
            const qint64 rows = scalar(QString("select count(*) from ") + w.table).asInt();
            const qint64 lines = audits(w.auditTable);
            // The callback runs inside w.open(), while the window is up. Capturing by reference is
            // sound because open returns within the same turn of the loop.
            driver.expectForm(w.name, [&](Form& f) {
                w.dataset.append();
                if (state == Pending::Valid)
                    w.typeValid(w.dataset);
                else if (state == Pending::Refused) {
                    w.typeRefused(w.dataset);
                    // The warning is queued before the modal result is set, since setting it is
                    // what tries to close the window and save the row.
                    driver.expectWarning(w.refusal);
                    f.setModalResult(ui::ModalResult::Ok);
                    EXPECT_TRUE(f.isVisible());  // stays open, the row in edit
                    EXPECT_EQ(w.dataset.state(), db::DataSetState::Insert);
                    // Cancelling the refused row removes what held the window open, so it can
                    // close and w.open() can return.
                    w.dataset.cancel();
                }
            });
            w.open();
            driver.verify();
            EXPECT_FALSE(w.dataset.isActive());
            // The comparison adds 1 for the valid row and 0 for the others, so an untouched or
            // refused row must leave both the table and its audit unchanged.
            EXPECT_EQ(scalar(QString("select count(*) from ") + w.table).asInt(), rows + (state == Pending::Valid));
            EXPECT_EQ(audits(w.auditTable), lines + (state == Pending::Valid));
        }
}
