/*
 * Drives a SimulatedMailWindow over a simulated Mail, fake Accessibility and fake event services,
 * and checks both directions between them. Model changes, made on the test's thread or another,
 * must reach the widgets, either through an explicit refresh() or while QTest::qWaitFor runs the
 * event loop. Keys and clicks on the widgets must reach the event services or the model. One test
 * holds a sync of the Accessibility tree halfway to compare the drawn selection with the reported
 * one at that moment.
 */
#include "ui/simulatedmail/SimulatedMailWindow.hpp"

#include "engine/accessibility/AX.hpp"
#include "platform/clock/SystemClock.hpp"
#include "platform/events/Event.hpp"
#include "platform/events/EventFlag.hpp"
#include "platform/keyboard/XkbKeyboardLayouts.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/ports/QtMainQueue.hpp"

#include <QCoreApplication>
#include <QDateEdit>
#include <QKeyEvent>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimeEdit>
#include <algorithm>
#include <atomic>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <optional>
#include <semaphore>
#include <thread>
#include <utility>
#include <vector>

namespace kestrova::ui {
namespace {

// Marks a selected row with " *", so one comparison covers both order and highlight, even where
// titles repeat.
std::vector<std::string> titles(const MailRowsModel& rows) {
    std::vector<std::string> shown;
    for (int row = 0; row < rows.rowCount(); ++row) {
        shown.push_back(rows.rowAt(row).title + (rows.rowAt(row).selected ? " *" : ""));
    }
    return shown;
}

// Members are built from top to bottom and destroyed in reverse. The window comes last because it
// is built on mail, events and layout, and so it is gone before they are.
struct SimulatedMailWindowTest : ::testing::Test {
    platform::SystemClock clock;
    std::shared_ptr<QtMainQueue> mainQueue = std::make_shared<QtMainQueue>();
    sim::FakeAX fake{clock};
    sim::FakeEventServices events{clock, mainQueue};
    sim::SimulatedMail mail{fake, sim::MailScenario::defaultMail()};
    platform::XkbKeyboardLayouts layouts{{"us", "mac"}};
    LayoutScanner layout{layouts, mainQueue};
    SimulatedMailWindow window{mail, events, layout};

    /// The viewer's selection as Mail holds it, which it may not report yet.
    std::vector<std::string> selection() const {
        // The copy of the state is held in a local because the selection is reached through a
        // pointer into it.
        const sim::MailState state = mail.model().state();
        return std::get<sim::MailViewer>(state.window(sim::MailScenario::viewer)->content).selection;
    }
};

TEST_F(SimulatedMailWindowTest, ShowsTheSidebarAndTheInboxWithItsSelection) {
    window.show();
    // Several mailboxes share a title, so the position of the star matters: it is on the Inbox
    // under Home, at index 11, and not on the ones under Favorites or Work.
    EXPECT_EQ(
        titles(window.sidebarRows()),
        (std::vector<std::string>{
            "Favorites", "Inbox",           "Clients", "All Inboxes", "Flagged",  "All Sent", "All Drafts",
            "Remind Me", "Smart Mailboxes", "Today",   "Home",        "Inbox *",  "Drafts",   "Sent",
            "Junk",      "Trash",           "Archive", "Projects",    "Kestrova", "Garden",   "Receipts",
            "Work",      "Inbox",           "Drafts",  "Sent",        "Junk",     "Trash",    "Archive",
            "Clients"}));
    EXPECT_EQ(titles(window.messageRows()),
              (std::vector<std::string>{"Ada Byron *", "Chess Club", "Ben Ito", "Corner Shop", "Ada Byron"}));
    EXPECT_TRUE(window.messageRows().rowAt(0).unread);
    EXPECT_TRUE(window.readingPaneText().contains("Subject: Re: Holiday plans"));
    uitest::saveScreenshot(window, "viewer");
}

TEST_F(SimulatedMailWindowTest, AFavouriteOrSmartMailboxChosenInTheSidebarHoldsItsHighlight) {
    const sim::MailboxPath clients{"Work", "Clients"};
    const std::string language = mail.model().state().language;
    // Clients has two rows in the sidebar, one under Favorites and one under Work. The mailbox
    // says which messages to show, and the separate sidebar path says which of the two rows is
    // highlighted.
    mail.model().showMailbox(sim::MailScenario::viewer, clients,
                             sim::MailFavorite{clients}.sidebarPath(language));
    window.refresh();
    std::vector<std::string> shown = titles(window.sidebarRows());
    EXPECT_EQ(shown.at(2), "Clients *") << "the favourite";
    EXPECT_EQ(shown.back(), "Clients") << "not the account's own row";
    EXPECT_EQ(window.windowTitle(), "Work — Clients — Simulated Mail");

    const sim::MailboxPath today = sim::smartMailboxPath("Today");
    mail.model().showMailbox(sim::MailScenario::viewer, today, today);
    window.refresh();
    shown = titles(window.sidebarRows());
    // Counting the stars shows that the highlight moved: Clients must have lost it when Today
    // gained it.
    EXPECT_EQ(std::ranges::count_if(shown, [](const std::string& title) { return title.ends_with(" *"); }),
              1);
    EXPECT_EQ(shown.at(9), "Today *");
    EXPECT_EQ(window.windowTitle(), "Today — Simulated Mail");
}

TEST_F(SimulatedMailWindowTest, OpensWithinTheScreenItOpensOn) {
    window.show();
    // The frame's geometry is read after the window is exposed, since the window system may still
    // place it and add its frame before then.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    // On a wider screen the containment below could hold without the window having been fitted, so
    // the test insists on a screen too narrow for it.
    ASSERT_LT(available.width(), 1400) << "the screen has room for the window as Mail opens it";
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << "window " << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " at "
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " on a screen of "
        << available.width() << "x" << available.height();
}

TEST_F(SimulatedMailWindowTest, FollowsChangesMadeOnAnotherThread) {
    // The thread is joined before the wait starts, so all four changes are in the model by the
    // time this thread handles events. The widgets are read on this thread alone.
    std::thread([this] {
        mail.model().select(sim::MailScenario::viewer, {"<bill@shop.example>", "<news@club.example>"});
        mail.model().setFlag("<bill@shop.example>", FlagColor::purple);
        mail.model().openWindow(
            {.content = sim::MailCompose{.subject = "Lunch", .to = {"eli@work.example"}}});
        mail.model().setOverlay(sim::MailScenario::viewer, sim::MailOverlay::remindMe);
    }).join();
    ASSERT_TRUE(QTest::qWaitFor([this] { return window.otherWindows().size() == 1; }));
    EXPECT_EQ(titles(window.messageRows())[1], "Chess Club *");
    EXPECT_EQ(window.messageRows().rowAt(3).flag, FlagColor::purple);
    EXPECT_EQ(window.readingPaneText(), "2 messages selected");
    EXPECT_TRUE(window.remindMeSheet().isVisibleTo(&window));
    QWidget& compose = *window.otherWindows().begin()->second;
    EXPECT_EQ(compose.windowTitle(), "Lunch");
    EXPECT_TRUE(compose.findChild<QPlainTextEdit*>()->toPlainText().startsWith("To: eli@work.example\n"));
    uitest::saveScreenshot(window, "viewer");
    uitest::saveScreenshot(compose, "compose");
}

/// The message list's rows and the indices of its selected rows.
struct ListReading {
    std::int64_t rows = 0;
    std::vector<std::int64_t> selected{};
    bool operator==(const ListReading&) const = default;
};

void PrintTo(const ListReading& list, std::ostream* out) {
    *out << list.rows << " rows, selected " << ::testing::PrintToString(list.selected);
}

// Indices are collected in rising order. The comparison with reportedList is sensitive to order,
// so Mail has to list its selected rows from top to bottom as well.
ListReading drawnList(const MailRowsModel& rows) {
    ListReading list{rows.rowCount()};
    for (int row = 0; row < rows.rowCount(); ++row) {
        if (rows.rowAt(row).selected) {
            list.selected.push_back(row);
        }
    }
    return list;
}

/// The focused message list as Mail reports it through Accessibility.
ListReading reportedList(platform::Accessibility& ax, std::int32_t pid) {
    // Without a focused element, or with a value that is not an element, the reading is empty: no
    // rows and none selected.
    const std::optional<platform::AXValue> focused =
        AX::attribute(ax, ax.createApplication(pid), "AXFocusedUIElement");
    const auto* list = focused ? focused->as<platform::AXElement>() : nullptr;
    if (list == nullptr) {
        return {};
    }
    // The limit also caps the row count, so a list of more than 50 rows would be counted short.
    // The inbox here starts with five.
    constexpr std::size_t most = 50;
    ListReading reading{static_cast<std::int64_t>(AX::elements(ax, *list, "AXRows", most).size())};
    for (const platform::AXElement& row : AX::elements(ax, *list, "AXSelectedRows", most)) {
        const std::optional<platform::AXValue> index = AX::attribute(ax, row, "AXIndex");
        // A row without an integer index is noted as -1, which no drawn row can have, so the
        // comparison fails instead of passing over it.
        reading.selected.push_back(index && index->as<std::int64_t>() ? *index->as<std::int64_t>() : -1);
    }
    return reading;
}

/// Moves the viewer's selected messages to the archive and selects the row below them, as Mail does.
void archiveSelection(sim::MailModel& model) {
    // The move and the new selection are made in one change, so the model does not pass through a
    // state where the selected messages have left the list and nothing has replaced them.
    model.change([](sim::MailState& state) {
        const auto& shown = std::get<sim::MailViewer>(state.window(sim::MailScenario::viewer)->content);
        const std::vector<std::string> leaving = shown.selection;
        // The neighbour is looked up before the messages change mailbox, while the leaving rows
        // still have a place in the list. With row 0 of five selected it is row 1, which becomes
        // row 0 after the move.
        const std::optional<std::string> below =
            state.neighbourOf(sim::MailScenario::viewer, leaving, sim::MailNeighbour::below);
        for (sim::MailMessage& message : state.messages) {
            if (std::ranges::find(leaving, message.messageId) != leaving.end()) {
                message.mailbox = {"Home", "Archive"};
            }
        }
        for (sim::MailWindow& window : state.windows) {
            if (window.id == sim::MailScenario::viewer) {
                // With no row below, the selection ends up empty.
                std::get<sim::MailViewer>(window.content).selection =
                    below ? std::vector{*below} : std::vector<std::string>{};
            }
        }
    });
}

/// A read message the viewer shows and has not selected, which a change can mark unread; nothing
/// once every such row is unread.
std::optional<std::string> readUnselectedRow(const sim::MailState& state) {
    const auto& shown = std::get<sim::MailViewer>(state.window(sim::MailScenario::viewer)->content);
    for (const sim::MailMessage* message : state.rowsOf(shown)) {
        if (message->read &&
            std::ranges::find(shown.selection, message->messageId) == shown.selection.end()) {
            return message->messageId;
        }
    }
    return std::nullopt;
}

/// Holds Mail's next syncs of its Accessibility tree inside, once each has read the state it shows.
struct SyncHold {
    // The flag is atomic because the test's thread sets it while a syncing thread reads it. The
    // sync releases arrived and waits on proceed; the test does the opposite.
    std::atomic<bool> holding{false};
    std::counting_semaphore<> arrived{0};
    std::counting_semaphore<> proceed{0};
};

// Mail reports a change through Accessibility once the sync that shows it is through, and syncs run
// one at a time: a change made while another sync runs is reported only after it. The window must
// never draw what Mail does not report yet, or a person sees a row highlighted that Mail calls
// unselected.
TEST_F(SimulatedMailWindowTest, DrawsTheSelectionMailReportsWhileMessagesMoveAway) {
    // Shared with the preparer, because mail belongs to the fixture and outlives this test's
    // locals.
    auto hold = std::make_shared<SyncHold>();
    mail.facade().addPreparer([hold](const sim::MailState&) {
        if (hold->holding) {
            hold->arrived.release();
            hold->proceed.acquire();
        }
    });
    for (int move = 0; move < 3; ++move) {
        SCOPED_TRACE(fmt::format("move {}", move));
        const std::vector<std::string> before = selection();
        // A change of another row (one that gives it an element anew, so that the sync prepares
        // it) has Mail sync the tree as it was; the move comes while that sync runs.
        // Without such a row the sync would prepare nothing and never arrive.
        const std::optional<std::string> other = readUnselectedRow(mail.model().state());
        ASSERT_TRUE(other) << "no read row is left to mark unread";
        // Set before the change is made, or its sync could run past the preparer and arrived would
        // not be released.
        hold->holding = true;
        // The change gets a thread of its own: if the sync runs within the call, the preparer
        // blocks there, and this thread must stay free to release it.
        std::thread placed([this, other] { mail.model().setRead(*other, false); });
        hold->arrived.acquire();
        std::thread moved([this] { archiveSelection(mail.model()); });
        // Waits until the model holds the move. The first sync is still held, so from here on the
        // model's selection and the reported one can differ.
        while (selection() == before) {
            std::this_thread::yield();
        }
        window.refresh();
        EXPECT_EQ(drawnList(window.messageRows()), reportedList(fake, mail.pid())) << "while Mail syncs";
        // Cleared before the release: only one permit is given, so if the move's own sync stopped
        // in the preparer too, the joins below would wait forever.
        hold->holding = false;
        hold->proceed.release();
        placed.join();
        moved.join();
        window.refresh();
        EXPECT_EQ(drawnList(window.messageRows()), reportedList(fake, mail.pid())) << "once Mail synced";
        // Five rows lose one per round, leaving 4, 3 and 2. The row below takes the top place, so
        // index 0 is selected after each.
        EXPECT_EQ(drawnList(window.messageRows()), (ListReading{4 - move, {0}}));
    }
}

TEST_F(SimulatedMailWindowTest, TypesKeysThroughTheEventServicesAndDrawsNothingOfItsOwn) {
    events.setFrontmost(mail.pid());
    window.show();
    QTest::keyClick(&window, Qt::Key_J);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    // Two clicks make four events, a key-down and a key-up each, so keys[0] is J going down and
    // keys[2] is Z going down.
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.keysReceived(mail.pid()).size() == 4; }));
    const auto keys = events.keysReceived(mail.pid());
    EXPECT_EQ(keys[0]->integerField(platform::EventField::keyboardEventKeycode), 38);
    EXPECT_EQ(keys[2]->integerField(platform::EventField::keyboardEventKeycode), 6);
    // Qt's Control modifier arrives as the command flag. Masking lets other flags be set without
    // failing the test.
    EXPECT_EQ(keys[2]->flags() & platform::EventFlag::command, platform::EventFlag::command);
    // Mail itself does not move: only Mail's own key handling, absent here, would.
    EXPECT_EQ(titles(window.messageRows())[0], "Ada Byron *");
}

TEST_F(SimulatedMailWindowTest, AKeyHeldDownRepeatsItsKeyDownAloneAndIsReleasedOnce) {
    events.setFrontmost(mail.pid());
    window.show();
    // As X sends a held key: a release and a press for each repeat, both marked, then the release.
    const auto send = [this](QEvent::Type type, bool repeat) {
        QKeyEvent key(type, Qt::Key_Down, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(&window, &key);
    };
    // Six events go in and four must come out: the two releases marked as repeats are dropped,
    // while both repeated presses stay.
    send(QEvent::KeyPress, false);
    for (int repeat = 0; repeat < 2; ++repeat) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    send(QEvent::KeyRelease, false);
    // Up to the first key-up Mail receives, which comes last once the repeats' releases are gone.
    ASSERT_TRUE(QTest::qWaitFor([this] {
        const auto keys = events.keysReceived(mail.pid());
        return std::ranges::any_of(keys, [](const platform::EventRef& key) {
            return key->type() == platform::EventTypeCode::keyUp;
        });
    }));
    std::vector<std::pair<bool, bool>> downAndRepeat;
    for (const platform::EventRef& key : events.keysReceived(mail.pid())) {
        downAndRepeat.emplace_back(key->type() == platform::EventTypeCode::keyDown,
                                   key->integerField(platform::EventField::keyboardEventAutorepeat) != 0);
    }
    EXPECT_EQ(downAndRepeat, (std::vector<std::pair<bool, bool>>{
                                 {true, false}, {true, true}, {true, true}, {false, false}}));
}

TEST_F(SimulatedMailWindowTest, TheRemindMeSheetShowsMailsDateAndTellsMailWhatThePersonSetAndAnswered) {
    events.setFrontmost(mail.pid());
    window.show();
    // Seconds since the epoch, on a whole minute (29668400 times 60), so the comparison holds even
    // if the fields keep no seconds.
    constexpr double offered = 1780104000;
    const auto openSheet = [this] {
        mail.model().change([](sim::MailState& state) {
            state.windows.front().overlay = sim::MailOverlay::remindMe;
            state.windows.front().remindMeDate = offered;
        });
        window.refresh();
    };
    const auto remindAt = [this](const std::string& messageId) {
        return mail.model().state().message(messageId)->remindAt;
    };
    const RemindMeSheetView& sheet = window.remindMeSheet();
    const auto fieldsDate = [&sheet] {
        // The two fields are joined as local time, so the date read back does not depend on the
        // machine's time zone as long as the sheet fills them in local time too.
        return static_cast<double>(
            QDateTime(sheet.dateField().date(), sheet.timeField().time()).toSecsSinceEpoch());
    };
    const std::string first = selection().at(0);
    openSheet();
    ASSERT_TRUE(sheet.isVisible());
    EXPECT_EQ(fieldsDate(), offered);
    EXPECT_EQ(sheet.scheduleButton().text(), "Schedule");
    EXPECT_EQ(sheet.cancelButton().text(), "Cancel");
    uitest::saveScreenshot(window, "remindMeSheet");

    // A click on the list behind the sheet selects nothing.
    const auto views = window.findChildren<QListView*>();
    // The sidebar is a QListView as well, so the message list is picked out by its model.
    const auto found = std::ranges::find_if(
        views, [this](const QListView* view) { return view->model() == &window.messageRows(); });
    ASSERT_NE(found, views.end());
    const QListView* list = *found;
    // Item views take mouse events on their viewport, and visualRect is in its coordinates. Row 2
    // is not the selected one, so a click that got through would change the selection.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(2, 0)).center());
    EXPECT_EQ(selection(), std::vector<std::string>{first});

    // The person steps the time up in its field: Mail's sheet shows it.
    sheet.timeField().setFocus();
    QTest::keyClick(&sheet.timeField(), Qt::Key_Up);
    // How far one step goes depends on the section of the field that is current, so the test
    // checks that the date changed and not by how much.
    const double set = fieldsDate();
    EXPECT_NE(set, offered);
    EXPECT_EQ(mail.model().state().window(sim::MailScenario::viewer)->remindMeDate, set);
    // Return and Escape in a field go to Mail, which answers the sheet with them.
    QTest::keyClick(&sheet.timeField(), Qt::Key_Return);
    QTest::keyClick(&sheet.dateField(), Qt::Key_Escape);
    // The four events are the down and up of Return and of Escape. The Up key before them is not
    // among them, as the time field used it itself.
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.keysReceived(mail.pid()).size() == 4; }));
    const auto keys = events.keysReceived(mail.pid());
    EXPECT_EQ(keys[0]->integerField(platform::EventField::keyboardEventKeycode), 36);
    EXPECT_EQ(keys[2]->integerField(platform::EventField::keyboardEventKeycode), 53);

    QTest::mouseClick(&sheet.scheduleButton(), Qt::LeftButton);
    // The reminder has the date the person set, not the one first offered.
    EXPECT_EQ(remindAt(first), set);
    window.refresh();
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_TRUE(window.hasFocus()) << "the window gets back the keyboard the field had";

    // The selection is read again because the check after Cancel needs a message without a
    // reminder, and first has one by now.
    const std::string next = selection().at(0);
    openSheet();
    QTest::mouseClick(&sheet.cancelButton(), Qt::LeftButton);
    EXPECT_EQ(remindAt(next), std::nullopt);
    window.refresh();
    EXPECT_FALSE(sheet.isVisible());
}

} // namespace
} // namespace kestrova::ui
