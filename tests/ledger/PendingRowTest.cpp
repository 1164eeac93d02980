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

enum class Pending { Untouched, Valid, Refused };
const Pending AllStates[] = {Pending::Untouched, Pending::Valid, Pending::Refused};

const char* nameOf(Pending p)
{
    return p == Pending::Untouched ? "untouched" : p == Pending::Valid ? "valid" : "refused";
}

}  // namespace

TEST_F(EntryWindowTest, EveryRoadThatReopensTheGridSavesOrKeepsTheTypedRow)
{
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
             QHeaderView* header = grid().horizontalHeader();
             const QRect title(header->sectionViewportPosition(4), 0, header->sectionSize(4), header->height());
             QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, title.center());
         },
         [&] { EXPECT_TRUE(q.sql().contains("order by", Qt::CaseInsensitive)); }},
    };
    for (const Road& road : roads)
        for (Pending state : AllStates) {
            SCOPED_TRACE(std::string(road.name) + ", " + nameOf(state));
            fmCtbLancamento->CarregaLancamento(5);
            grid().setFocus();
            if (state == Pending::Untouched) {
                q.edit();
            } else {
                q.append();
                q.fieldByName("PCCODIGO").setValue(5);
                q.fieldByName("LCCONTRAPARTIDA").setValue(6);
                if (state == Pending::Valid)
                    q.fieldByName("LCVALORDEBITO").setValue(100);
            }
            const qint64 entries = entryCount(), lines = audits("ACBM19LC");
            const QString sql = q.sql();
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
                q.cancel();
            } else {
                EXPECT_EQ(q.state(), db::DataSetState::Browse);
                road.ran();
            }
            // The valid row is stored with its mirror and its audit line; nothing else writes.
            EXPECT_EQ(entryCount(), entries + (state == Pending::Valid ? 2 : 0));
            EXPECT_EQ(audits("ACBM19LC"), lines + (state == Pending::Valid ? 1 : 0));
        }
    // The refused title click left the sort as the valid one made it (descending),
    // so the next click on that title sorts ascending again.
    roads[3].run();
    EXPECT_TRUE(q.sql().endsWith("order by LCDATALANCAMENTO", Qt::CaseInsensitive)) << q.sql().toStdString();
}

TEST_F(FrameTest, ClosingTheDctfWindowOrAGenericGridSavesOrKeepsTheTypedRow)
{
    // A stored row in each register, past the codes new rows draw.
    dm->Database1.execute("insert into ALFM22ED (EDCODIGO, EDNUMREFERENCIA, PACODIGO) values (900, 'ANTIGA', 1)");
    dm->Database1.execute("insert into ALFC29EF (EFCODIGO, EFVALORINICIAL, EFVALORFINAL, EFTIPO) values (900, 0, 10, 'P')");
    struct Window {
        const char* name;
        db::Query& dataset;
        const char* table;
        const char* auditTable;  // as the rules write it; empty: a post writes none
        std::function<void()> open;
        std::function<void(db::DataSet&)> typeValid, typeRefused;
        const char* refusal;  // nullptr: the rule refuses without a message of its own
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
        {"fmPesquisa", data().quLFImposto, "ALFC30IM", "", [] { ShowJanelaCtb("fmLFCadastroImposto"); },
         [](db::DataSet& d) { d.fieldByName("IMDESCRICAO").setValue("Taxa nova"); },
         [](db::DataSet& d) { d.fieldByName("IMALIQUOTA").setValue(5); },
         "Campo obrigatório não informado: Descrição."},
    };
    for (const Window& w : windows)
        for (Pending state : AllStates) {
            SCOPED_TRACE(std::string(w.dataset.name().toStdString()) + ", " + nameOf(state));
            const qint64 rows = scalar(QString("select count(*) from ") + w.table).asInt();
            const qint64 lines = audits(w.auditTable);
            driver.expectForm(w.name, [&](Form& f) {
                if (state == Pending::Untouched) {
                    w.dataset.first();
                    w.dataset.edit();
                    return;
                }
                w.dataset.append();
                if (state == Pending::Valid)
                    w.typeValid(w.dataset);
                else {
                    w.typeRefused(w.dataset);
                    if (w.refusal)
                        driver.expectWarning(w.refusal);
                    f.setModalResult(ui::ModalResult::Ok);
                    EXPECT_TRUE(f.isVisible());  // stays open, the row in edit
                    EXPECT_EQ(w.dataset.state(), db::DataSetState::Insert);
                    w.dataset.cancel();
                }
            });
            w.open();
            driver.verify();
            EXPECT_FALSE(w.dataset.isActive());
            const bool stored = state == Pending::Valid;
            EXPECT_EQ(scalar(QString("select count(*) from ") + w.table).asInt(), rows + stored);
            EXPECT_EQ(audits(w.auditTable), lines + (stored && *w.auditTable));
        }
}
