#include "ui/desktop/DesktopProgramRig.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/settings/SettingsWindow.hpp"
#include "ui/simulatedmail/MailRowDelegate.hpp"

#include <QAction>
#include <QDateEdit>
#include <QTimeEdit>
#include <algorithm>
#include <memory>
#include <mutex>
#include <unicode/calendar.h>

namespace kestrova::uitest {
namespace {

using Rows = std::vector<std::string>;
using DesktopPickers = DesktopProgramRig;

bool listsRow(const Rows& rows, const std::string& row) {
    return std::ranges::find(rows, row) != rows.end();
}

TEST_F(DesktopPickers, ThePalettesArchiveTakesTheMessageOutOfTheList) {
    showAndWaitUntilReady();
    const ShownMail start = shownMail();
    ASSERT_GE(start.rows.size(), 2u);
    type(Qt::Key_K, Qt::ControlModifier);
    pickIn("arch");
    const ShownMail after = waitForMail([&](const ShownMail& now) {
        return !listsRow(now.rows, start.rows[0]) && now.highlighted == Rows{start.rows[1]};
    });
    EXPECT_FALSE(listsRow(after.rows, start.rows[0])) << ::testing::PrintToString(after);
    EXPECT_EQ(after.highlighted, Rows{start.rows[1]});
    EXPECT_NE(logLineOf("archive").find("\"result\":\"succeeded\""), std::string::npos);
    EXPECT_FALSE(program.delegate().pickers()->isPresented());
}

TEST_F(DesktopPickers, MoveToListsMailsMailboxesAndMovesTheMessageToThePickedOne) {
    showAndWaitUntilReady();
    const ShownMail start = shownMail();
    type(Qt::Key_V);
    pickIn("clients");
    const ShownMail moved =
        waitForMail([&](const ShownMail& now) { return !listsRow(now.rows, start.rows[0]); });
    EXPECT_FALSE(listsRow(moved.rows, start.rows[0])) << ::testing::PrintToString(moved);
    EXPECT_NE(logLineOf("moveTo").find("\"result\":\"succeeded\""), std::string::npos);
}

TEST_F(DesktopPickers, AfterAMoveToTheGoToPickerKeepsTheKeyboardAndShowsThePickedMailbox) {
    showAndWaitUntilReady();
    type(Qt::Key_V);
    pickIn("arch");
    // Keys typed while the pick is carried out are held back; a person waits for the message to go.
    ASSERT_NE(logLineOf("moveTo").find("\"result\":\"succeeded\""), std::string::npos);
    // The same picker's panel opens again and must take the keyboard as it did the first time: a
    // panel without it closes before a person has typed.
    type(Qt::Key_G);
    type(Qt::Key_L);
    ASSERT_TRUE(QTest::qWaitFor([] { return shown<ui::KeyPanel>() != nullptr; }, windowPatience));
    EXPECT_TRUE(QTest::qWaitFor(
        [] {
            const ui::KeyPanel* panel = shown<ui::KeyPanel>();
            return panel != nullptr && panel->isActiveWindow();
        },
        windowPatience));
    pickIn("clients");
    const std::string title = "Work — Clients — Simulated Mail";
    const ShownMail clients = waitForMail([&](const ShownMail& now) { return now.title == title; });
    EXPECT_EQ(clients.title, title) << ::testing::PrintToString(clients);
    EXPECT_EQ(clients.sidebarHighlighted, Rows{"Clients"});
    EXPECT_NE(logLineOf("goToMailbox").find("\"result\":\"succeeded\""), std::string::npos);
}

// The palette's closing must leave the keyboard with the Settings window it brought forward: the
// closing panel still holds the focus when it hides, and a window manager takes the window asked
// for last.
TEST_F(DesktopPickers, KestrovaSettingsFromThePaletteComesInFrontOfMailWithTheKeyboard) {
    showAndWaitUntilReady();
    program.delegate().settingsWindow()->show(std::nullopt);
    ui::SettingsWindow* settings = shown<ui::SettingsWindow>();
    ASSERT_NE(settings, nullptr);
    program.window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&program.window())) << "Settings stands behind Mail";

    type(Qt::Key_K, Qt::ControlModifier);
    pickIn("sett");
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == settings; }, windowPatience))
        << "active: "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                         : std::string("none"));
    // What was asked for after it has arrived by now.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), settings);
}

/// The Command Log's lines that name `command`, in order.
std::vector<std::string> logLinesOf(const std::string& log, std::string_view command) {
    const std::string named = fmt::format("\"command\":\"{}\"", command);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < log.size()) {
        const std::size_t end = std::min(log.find('\n', start), log.size());
        std::string line = log.substr(start, end - start);
        if (line.find(named) != std::string::npos) {
            lines.push_back(std::move(line));
        }
        start = end + 1;
    }
    return lines;
}

/// The rows of the shown picker's list, as the panel draws them; none while no picker shows or
/// Mail's content is not in yet.
Rows shownPickerRows() {
    const ui::KeyPanel* panel = DesktopProgramRig::shown<ui::KeyPanel>();
    const QListView* list = panel != nullptr ? panel->findChild<QListView*>() : nullptr;
    Rows rows;
    for (int row = 0; list != nullptr && row < list->model()->rowCount(); ++row) {
        rows.push_back(list->model()->index(row, 0).data().toString().toStdString());
    }
    return rows;
}

struct MailboxPickerCase {
    std::string name;
    std::vector<Qt::Key> keys;
    std::string_view command;
    /// Mail must show a selected message, which it selects anew a moment after one moved away.
    bool needsSelection;
    /// Each pick takes the selected message out of the list.
    bool takesMessageAway;
    /// Each pick changes Mail, which registers it as an Undo step once it shows.
    bool changesMail;
    /// Each pick shows the picked mailbox, its row highlighted in the sidebar.
    bool showsMailbox;
};

/// What the simulated Mail last reported to those who show its state. Its window listened before
/// this did, so it has been asked to draw all this was told. Mail's model holds a change before
/// Mail reports it, and a key typed in between meets the window busy drawing it and is heard late.
class MailReports {
public:
    explicit MailReports(sim::SimulatedMail& mail)
        : mail_(mail), told_(std::make_shared<Told>(mail.facade().shownState())) {
        // Mail tells its listeners outside its lock, from whichever thread changed it: each reads
        // the newest report under the lock, so a late one never puts back an older state.
        mail.facade().addListener([&facade = mail.facade(), told = told_] {
            const std::lock_guard lock(told->mutex);
            told->state = facade.shownState();
        });
    }

    /// Mail's model has taken at least `undoSteps` Undo steps, and Mail has reported all it holds.
    bool allShown(std::size_t undoSteps) const {
        const sim::MailState now = mail_.model().state();
        const std::lock_guard lock(told_->mutex);
        return now.undoSteps.size() >= undoSteps && told_->state == now;
    }
    std::size_t undoSteps() const { return mail_.model().state().undoSteps.size(); }

private:
    struct Told {
        explicit Told(sim::MailState shown) : state(std::move(shown)) {}
        std::mutex mutex;
        sim::MailState state;
    };
    sim::SimulatedMail& mail_;
    std::shared_ptr<Told> told_;
};

// Each row is chosen by moving the highlight down to it and pressing Return, as a person does; the
// first row is chosen by Return alone. Moving one message after another, each time to the next row,
// must find Mail's next message selected every time.
TEST_F(DesktopPickers, EveryRowAMailboxPickerOffersCanBeChosen) {
    showAndWaitUntilReady();
    const std::vector<MailboxPickerCase> cases{
        {"Move to", {Qt::Key_V}, "moveTo", true, true, true, false},
        {"Copy to", {Qt::Key_L}, "copyTo", true, false, true, false},
        {"Go to", {Qt::Key_G, Qt::Key_L}, "goToMailbox", false, false, false, true},
    };
    std::size_t listed = shownMail().rows.size();
    const MailReports reports(program.simulated().mail);
    std::size_t changes = reports.undoSteps();
    for (const MailboxPickerCase& picker : cases) {
        SCOPED_TRACE(picker.name);
        Rows offered;
        for (std::size_t chosen = 0; chosen == 0 || chosen < offered.size(); ++chosen) {
            SCOPED_TRACE(fmt::format("row {}", chosen));
            waitUntilNoCommandRuns();
            if (picker.needsSelection) {
                // A person waits to see the message go and the next one highlighted.
                listed = waitForMail([&](const ShownMail& now) {
                             return !now.highlighted.empty() && now.rows.size() <= listed;
                         }).rows.size();
            }
            // Mail shows a change a moment after the Command pressed it, and is busy showing it: a
            // key typed meanwhile reaches the engine late and passes to Mail. A person waits until
            // Mail is done, as its Undo item naming the last change tells; `type` then lets the
            // window draw what Mail reported before the key goes down. A copy leaves the list as it
            // was, so the wait for the list above does not tell.
            ASSERT_TRUE(QTest::qWaitFor([&] { return reports.allShown(changes); }, windowPatience));
            const std::size_t before = logLinesOf(program.log().contents(), picker.command).size();
            for (const Qt::Key key : picker.keys) {
                type(key);
            }
            Rows rows;
            std::string ended;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    const auto lines = logLinesOf(program.log().contents(), picker.command);
                    ended = lines.size() > before ? lines.back() : std::string();
                    rows = ended.empty() ? shownPickerRows() : Rows{};
                    return !ended.empty() || !rows.empty();
                },
                windowPatience));
            ASSERT_FALSE(rows.empty()) << "the picker shows no rows; its Command ended " << ended;
            if (chosen == 0) {
                offered = rows;
            }
            EXPECT_EQ(rows, offered) << "each opening offers the same rows";
            auto* field = shown<ui::KeyPanel>()->findChild<ui::FieldLineEdit*>();
            ASSERT_NE(field, nullptr);
            for (std::size_t step = 0; step < chosen; ++step) {
                QTest::keyClick(field, Qt::Key_Down);
            }
            QTest::keyClick(field, Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([] { return shown<ui::KeyPanel>() == nullptr; }, windowPatience));
            std::vector<std::string> lines;
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    lines = logLinesOf(program.log().contents(), picker.command);
                    return lines.size() > before;
                },
                windowPatience))
                << "nothing ran for " << rows.at(chosen);
            EXPECT_NE(lines.back().find("\"result\":\"succeeded\""), std::string::npos)
                << rows.at(chosen) << ": " << lines.back();
            if (picker.takesMessageAway) {
                --listed;
            }
            if (picker.changesMail) {
                ++changes;
            }
            if (picker.showsMailbox) {
                // A person waits to see the picked mailbox before picking another.
                const auto showsPicked = [&](const ShownMail& now) {
                    return now.sidebarHighlighted.size() == 1 &&
                           rows.at(chosen).find(now.sidebarHighlighted.front()) != std::string::npos;
                };
                const ShownMail shown = waitForMail(showsPicked);
                ASSERT_TRUE(showsPicked(shown)) << rows.at(chosen) << ": " << ::testing::PrintToString(shown);
            }
        }
    }
}

/// Tomorrow at 09:00 on the machine's own calendar, as the picker reads "tomorrow 9am".
double nineTomorrow() {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(status));
    calendar->add(UCAL_DATE, 1, status);
    calendar->set(UCAL_HOUR_OF_DAY, 9);
    calendar->set(UCAL_MINUTE, 0);
    calendar->set(UCAL_SECOND, 0);
    calendar->set(UCAL_MILLISECOND, 0);
    const double seconds = calendar->getTime(status) / 1000;
    EXPECT_TRUE(U_SUCCESS(status));
    return seconds;
}

// Mail keeps a snoozed message in the Inbox unless its Remind Me behavior moves it.
TEST_F(DesktopPickers, ATypedSnoozeTimeSetsMailsReminderOnTheMessageWhichStaysInTheInbox) {
    showAndWaitUntilReady();
    const ShownMail start = shownMail();
    type(Qt::Key_B);
    pickIn("tomorrow 9am");
    const std::string date = ui::MailRowDelegate::dateText(nineTomorrow()).toStdString();
    const ShownMail snoozed =
        waitForMail([&](const ShownMail& now) { return now.paneField("Remind Me: ") == date; });
    EXPECT_EQ(snoozed.paneField("Remind Me: "), date) << ::testing::PrintToString(snoozed);
    EXPECT_EQ(snoozed.rows, start.rows) << "the message stays in the list";
    EXPECT_EQ(snoozed.highlighted, start.highlighted);
}

TEST_F(DesktopPickers, ATypedSnoozeTimeSendsTheMessageToRemindMeUntilThatTimeWhenMailMovesIt) {
    showAndWaitUntilReady();
    const auto actions = program.window().findChildren<QAction*>();
    const auto moves =
        std::ranges::find(actions, QStringLiteral("Remind Me behavior: Move to “Remind Me”"), &QAction::text);
    ASSERT_NE(moves, actions.end());
    (*moves)->trigger();
    const ShownMail start = shownMail();
    const std::string first = start.highlighted.at(0);
    type(Qt::Key_B);
    pickIn("tomorrow 9am");
    const ShownMail snoozed = waitForMail([&](const ShownMail& now) {
        return !listsRow(now.rows, first) && now.highlighted == Rows{start.rows[1]};
    });
    EXPECT_FALSE(listsRow(snoozed.rows, first)) << "a snooze takes the row out of the list";
    EXPECT_EQ(snoozed.highlighted, Rows{start.rows[1]});
    waitUntilNoCommandRuns();

    type(Qt::Key_G);
    type(Qt::Key_B);
    const ShownMail remindMe = waitForMail([&](const ShownMail& now) { return now.rows == Rows{first}; });
    EXPECT_EQ(remindMe.title, "Remind Me — Simulated Mail");
    EXPECT_EQ(remindMe.rows, Rows{first}) << ::testing::PrintToString(remindMe);
    waitUntilNoCommandRuns();
    type(Qt::Key_J);
    const ShownMail opened =
        waitForMail([&](const ShownMail& now) { return now.paneField("Remind Me: ").has_value(); });
    EXPECT_EQ(opened.paneField("Remind Me: "), ui::MailRowDelegate::dateText(nineTomorrow()).toStdString())
        << ::testing::PrintToString(opened);
    saveScreenshot(program.window(), "remindMe");
}

// "Pick date & time…" leaves Mail's own sheet to the person, who answers it from the keyboard: the
// keys must reach the sheet, and once it is gone they must run Commands again.
TEST_F(DesktopPickers, PickDateAndTimeLeavesMailsSheetWhichEscapeCancelsAndReturnSchedules) {
    showAndWaitUntilReady();
    const ShownMail start = shownMail();
    ASSERT_GE(start.rows.size(), 2u);
    const auto openSheet = [this] {
        const std::size_t before = logLinesOf(program.log().contents(), "snooze").size();
        type(Qt::Key_B);
        pickIn("pick");
        std::vector<std::string> lines;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                lines = logLinesOf(program.log().contents(), "snooze");
                return lines.size() > before;
            },
            windowPatience));
        EXPECT_NE(lines.back().find("\"result\":\"succeeded\""), std::string::npos) << lines.back();
        waitUntilNoCommandRuns();
        return waitForMail([](const ShownMail& now) { return now.remindMeSheet.has_value(); });
    };

    const ShownMail opened = openSheet();
    ASSERT_TRUE(opened.remindMeSheet) << ::testing::PrintToString(opened);
    EXPECT_TRUE(opened.remindMeSheet->starts_with("Remind Me: ")) << *opened.remindMeSheet;
    EXPECT_TRUE(opened.remindMeSheet->ends_with(" [Cancel] [Schedule]")) << *opened.remindMeSheet;
    saveScreenshot(program.window(), "remindMeSheet");
    type(Qt::Key_Escape);
    const ShownMail cancelled = waitForMail([](const ShownMail& now) { return !now.remindMeSheet; });
    EXPECT_FALSE(cancelled.remindMeSheet) << ::testing::PrintToString(cancelled);
    EXPECT_EQ(cancelled.rows, start.rows) << "Cancel keeps the message";
    EXPECT_EQ(cancelled.highlighted, Rows{start.rows[0]});
    type(Qt::Key_J);
    EXPECT_NE(logLineOf("next").find("\"result\":\"succeeded\""), std::string::npos);
    waitForMail([&](const ShownMail& now) { return now.highlighted == Rows{start.rows[1]}; });
    waitUntilNoCommandRuns();

    // The person steps the time in its field and presses Return there.
    const std::string second = selection().at(0);
    ASSERT_TRUE(openSheet().remindMeSheet);
    QTimeEdit& time = program.window().remindMeSheet().timeField();
    time.setFocus();
    QTest::keyClick(&time, Qt::Key_Up);
    const double set = static_cast<double>(
        QDateTime(program.window().remindMeSheet().dateField().date(), time.time()).toSecsSinceEpoch());
    QTest::keyClick(&time, Qt::Key_Return);
    const ShownMail scheduled = waitForMail([](const ShownMail& now) { return !now.remindMeSheet; });
    EXPECT_FALSE(scheduled.remindMeSheet) << ::testing::PrintToString(scheduled);
    EXPECT_EQ(program.simulated().mail.model().state().message(second)->remindAt, set);
    waitUntilNoCommandRuns();
    const std::size_t nexts = logLinesOf(program.log().contents(), "next").size();
    type(Qt::Key_J);
    EXPECT_TRUE(QTest::qWaitFor([&] { return logLinesOf(program.log().contents(), "next").size() > nexts; },
                                windowPatience))
        << "j runs next once the sheet is gone";
}

// A person who types on after choosing the mailbox: the keys typed while the move is carried out
// wait for it, and the sequence among them opens the Go to picker.
TEST_F(DesktopPickers, KeysTypedWhileAMoveIsCarriedOutOpenTheGoToPickerAfterIt) {
    showAndWaitUntilReady();
    type(Qt::Key_V);
    ASSERT_TRUE(QTest::qWaitFor([] { return shown<ui::KeyPanel>() != nullptr; }, windowPatience));
    const auto* list = shown<ui::KeyPanel>()->findChild<QListView*>();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->model()->rowCount() > 0; }, windowPatience));
    std::vector<Stroke> strokes = letters("arch");
    strokes.push_back({Qt::Key_Return});
    strokes.push_back({Qt::Key_G});
    strokes.push_back({Qt::Key_L});
    typeApart(strokes, std::chrono::milliseconds(30));
    ASSERT_NE(logLineOf("moveTo").find("\"result\":\"succeeded\""), std::string::npos);
    pickIn("clients");
    const std::string title = "Work — Clients — Simulated Mail";
    const ShownMail clients = waitForMail([&](const ShownMail& now) { return now.title == title; });
    EXPECT_EQ(clients.title, title) << ::testing::PrintToString(clients);
    EXPECT_EQ(logLinesOf(program.log().contents(), "compose").size(), 0u) << "no letter ran as a Command";
}

} // namespace
} // namespace kestrova::uitest
