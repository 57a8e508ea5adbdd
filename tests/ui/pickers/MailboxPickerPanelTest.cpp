/*
 * Runs the real MailboxPicker against a MailboxPickerPanel, with the surroundings faked by
 * PickerWorld. A test opens the picker, offers it mailboxes, types or clicks in the view, and
 * reads the outcome from `picks`, where an empty entry means the picker ended without a choice.
 * Rows, status text and panel height are read from the widgets themselves.
 */
#include "ui/pickers/MailboxPickerPanel.hpp"

#include "app/pickers/MailboxPicker.hpp"
#include "support/app/FakePickerViews.hpp"
#include "ui/harness/Screenshots.hpp"

#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace kestrova::ui {
namespace {

using Picks = std::vector<std::optional<Pick>>;

// In these entries the first list holds the names from the top mailbox down and the second holds
// one index per level, so both have the same length.
const MailboxEntry inbox({"Inbox"}, {0});
const MailboxEntry acme({"Work", "Clients", "Acme Corporation Quarterly Reports"}, {1, 0, 0});
const MailboxEntry markup({"<b>x</b>"}, {2});
const MailboxEntry deep({"Exchange", "Archive", "Projects", "Customers", "Northwind Traders",
                         "Invoices 2024"},
                        {3, 0, 1, 2, 3, 4});

struct PickerPanelRig : fixtures::PickerWorld {
    std::shared_ptr<MailboxPickerPanel> view;
    // The picker makes its panel through this factory, which keeps a second reference in `view` so
    // that tests can reach the widgets. `view` must not be used before open() has presented the
    // picker.
    MailboxPicker picker{{session(), beeper, [this] {
                              view = std::make_shared<MailboxPickerPanel>();
                              return view;
                          }}};

    PickerPanelRig() { screens->all = {fixtures::screenAt(0, 0, 800, 600)}; }

    void open(MailboxPickerMode mode) {
        // The view exists after present(), but clicks and row rectangles need a window that is
        // really up, hence the wait.
        picker.present(mode, mailPid, platform::AXRect{{50, 50}, {700, 500}}, completion());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view->panel()));
    }
    QString rowText(int row) const { return view->list().model()->index(row, 0).data().toString(); }
    // In the viewport's coordinates, so clicks at this point have to be sent to the list's
    // viewport and not to the list or the panel.
    QPoint centreOf(int row) const {
        return view->list().visualRect(view->list().model()->index(row, 0)).center();
    }
};

TEST(MailboxPickerPanel, WaitsForTheListWithWhatWasTypedAndPicksOnADoubleClick) {
    PickerPanelRig rig;
    rig.open(MailboxPickerMode::copyTo);
    MailboxPickerPanel& view = *rig.view;
    EXPECT_EQ(view.title().text(), "Copy to\u2026 (label)");
    EXPECT_EQ(view.title().textFormat(), Qt::PlainText);
    EXPECT_EQ(view.field().placeholderText(), "Search mailboxes");
    EXPECT_TRUE(view.status().isVisible());
    EXPECT_EQ(view.status().text(), "Loading mailboxes\u2026");
    EXPECT_EQ(view.panel().height(), 126);
    rig.scheduler->runUntilIdle();
    uitest::saveScreenshot(view.panel(), "MailboxPickerLoading");

    // These letters stand together in no mailbox here, but they occur in order in one path: the w
    // in Work, then the a and c in Acme.
    QTest::keyClicks(&view.field(), "wac");
    QTest::keyClick(&view.field(), Qt::Key_Return);
    // With no list to choose from, Return beeps and picks nothing, and the typed text stays to
    // filter the list once it is offered.
    EXPECT_EQ(rig.beeper->beeps, 1) << "Return while loading";
    rig.picker.offer({inbox, acme, markup});
    EXPECT_FALSE(view.status().isVisible());
    ASSERT_EQ(view.list().model()->rowCount(), 1);
    EXPECT_EQ(rig.rowText(0), "Work  \u25B8  Clients  \u25B8  Acme Corporation Quarterly Reports");
    EXPECT_EQ(view.selectedRow(), 0);
    // One row takes the same height as the status line did, so the panel does not jump when the
    // list arrives.
    EXPECT_EQ(view.panel().height(), 126);
    uitest::saveScreenshot(view.panel(), "MailboxPickerMatch");

    // What a double click delivers: a click, then the second press as a double click.
    QTest::mouseClick(view.list().viewport(), Qt::LeftButton, {}, rig.centreOf(0));
    EXPECT_TRUE(rig.picks.empty()) << "a single click only highlights";
    QTest::mouseDClick(view.list().viewport(), Qt::LeftButton, {}, rig.centreOf(0));
    QTest::mouseRelease(view.list().viewport(), Qt::LeftButton, {}, rig.centreOf(0));
    // The click, the double click and its release together give exactly one pick.
    EXPECT_EQ(rig.picks, Picks{Pick::mailbox(acme, MailboxPickerMode::copyTo)});
    EXPECT_FALSE(view.panel().isVisible());
}

TEST(MailboxPickerPanel, ShowsMarkupAsTypedAndASingleClickOnlyHighlights) {
    PickerPanelRig rig;
    rig.open(MailboxPickerMode::goTo);
    EXPECT_EQ(rig.view->title().text(), "Go to\u2026");
    rig.picker.offer({inbox, acme, markup, deep});
    // Nothing is typed yet, so the four mailboxes show in the order they were offered and row 2 is
    // the one named with markup.
    ASSERT_EQ(rig.view->list().model()->rowCount(), 4);
    EXPECT_EQ(rig.rowText(2), "<b>x</b>");
    QTest::mouseClick(rig.view->list().viewport(), Qt::LeftButton, {}, rig.centreOf(2));
    EXPECT_EQ(rig.view->selectedRow(), 2);
    EXPECT_TRUE(rig.picks.empty());
    uitest::saveScreenshot(rig.view->panel(), "MailboxPickerAll");

    // Three letters that match none of the names empty the list; the status line then returns with
    // another text, at the same height as while loading.
    QTest::keyClicks(&rig.view->field(), "qqq");
    EXPECT_EQ(rig.view->status().text(), "No matching mailboxes");
    EXPECT_EQ(rig.view->panel().height(), 126);
    QTest::keyClick(&rig.view->field(), Qt::Key_Escape);
    // Cancelling still completes the picker, once, with an empty pick. The earlier single click
    // must have left nothing before it.
    EXPECT_EQ(rig.picks, Picks{std::nullopt});
}

} // namespace
} // namespace kestrova::ui
