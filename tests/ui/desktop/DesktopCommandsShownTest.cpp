/*
 * Drives the desktop program with real key events and checks what the simulated Mail then shows. A
 * test types a key, waits for a snapshot of the window that meets a condition, and checks the
 * returned snapshot again, so that a wait that ran out fails with what was on show. The command
 * log tells that a command ran and succeeded, where the window alone could look right for another
 * reason. Some tests wait until no command runs before the next key, while others leave that wait
 * out to test keys typed early.
 */
#include "core/gate/KeyGate.hpp"
#include "sim/mail/MailTree.hpp"
#include "ui/desktop/DesktopProgramRig.hpp"
#include "ui/harness/Screenshots.hpp"

#include <QDateEdit>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <algorithm>
#include <chrono>

namespace kestrova::uitest {
namespace {

using Rows = std::vector<std::string>;
using DesktopCommandsShown = DesktopProgramRig;

TEST_F(DesktopCommandsShown, SearchShowsWhatIsTypedAndEscapeGivesTheKeyboardBackToTheList) {
    showAndWaitUntilReady();
    const ShownMail start = shownMail();
    ASSERT_GE(start.rows.size(), 2u);
    type(Qt::Key_Slash);
    const ShownMail searching = waitForMail([](const ShownMail& now) { return now.searchHasKeyboard; });
    ASSERT_TRUE(searching.searchHasKeyboard) << ::testing::PrintToString(searching);
    EXPECT_NE(logLineOf("search").find("\"result\":\"succeeded\""), std::string::npos);
    // The settling time below is counted from here, once the search command has ended, so that
    // `settled` does not fall too early.
    waitUntilNoCommandRuns();
    // Keys typed while Mail settles after a search pass to it, whatever they are.
    const auto settled =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(KeyGate::settleCap(Command::search));
    for (const Qt::Key key : {Qt::Key_J, Qt::Key_E}) {
        type(key);
    }
    // The exact text shows that both keys arrived, once each and in order.
    const ShownMail typed = waitForMail([](const ShownMail& now) { return now.search == "je"; });
    EXPECT_EQ(typed.search, "je") << "keys typed into the search field are Mail's";
    saveScreenshot(program.window(), "search");

    type(Qt::Key_Escape);
    const ShownMail left = waitForMail([](const ShownMail& now) { return !now.searchHasKeyboard; });
    EXPECT_FALSE(left.searchHasKeyboard) << ::testing::PrintToString(left);
    EXPECT_EQ(left.search, "");
    EXPECT_EQ(left.rows, start.rows) << "neither j nor e ran while the search field had the keyboard";
    // Waits out the settling time, so that this j is a plain key in the list. The next test types
    // it without that wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::chrono::steady_clock::now() >= settled; }, windowPatience));
    type(Qt::Key_J);
    EXPECT_NE(logLineOf("next").find("\"result\":\"succeeded\""), std::string::npos);
    // One step of next goes from the first row to the second, index 1, which the check for at
    // least two rows at the top makes sure of.
    const ShownMail moved =
        waitForMail([&](const ShownMail& now) { return now.highlighted == Rows{start.rows[1]}; });
    EXPECT_EQ(moved.highlighted, Rows{start.rows[1]});
}

// Escape typed while Mail still settles after a search, and j right after it: j is for the list
// that Escape gives the keyboard to, and runs there once it has it.
TEST_F(DesktopCommandsShown, AKeyTypedRightAfterEscapeLeavesTheSearchFieldRunsInTheList) {
    showAndWaitUntilReady();
    const ShownMail start = shownMail();
    ASSERT_GE(start.rows.size(), 2u);
    type(Qt::Key_Slash);
    ASSERT_TRUE(waitForMail([](const ShownMail& now) { return now.searchHasKeyboard; }).searchHasKeyboard);
    // Nothing waits for the search command to end here, so that Escape and j come while Mail
    // settles.
    type(Qt::Key_Escape);
    type(Qt::Key_J);
    EXPECT_NE(logLineOf("next").find("\"result\":\"succeeded\""), std::string::npos);
    // Both conditions must hold in one snapshot: the row highlighted and the keyboard out of the
    // search field.
    const ShownMail moved = waitForMail([&](const ShownMail& now) {
        return !now.searchHasKeyboard && now.highlighted == Rows{start.rows[1]};
    });
    EXPECT_EQ(moved.highlighted, Rows{start.rows[1]}) << ::testing::PrintToString(moved);
    EXPECT_EQ(moved.search, "");
}

// A query typed at a person's pace, longer than Mail takes to settle after the search, then Escape
// and j in one motion: j waits for the list that Escape gives the keyboard to.
TEST_F(DesktopCommandsShown, EscapeAndJInOneMotionAfterAQueryRunNextInTheList) {
    showAndWaitUntilReady();
    const ShownMail start = shownMail();
    ASSERT_GE(start.rows.size(), 2u);
    type(Qt::Key_Slash);
    ASSERT_TRUE(waitForMail([](const ShownMail& now) { return now.searchHasKeyboard; }).searchHasKeyboard);
    // The query starts only after the search command has ended, so that its letters are typed into
    // a field at rest.
    waitUntilNoCommandRuns();
    typeApart(letters("zq"), std::chrono::milliseconds(700));
    ASSERT_EQ(waitForMail([](const ShownMail& now) { return now.search == "zq"; }).search, "zq");
    // A gap of 10 ms, against 700 ms for the query, leaves j hardly any time after Escape.
    typeApart({{Qt::Key_Escape}, {Qt::Key_J}}, std::chrono::milliseconds(10));
    EXPECT_NE(logLineOf("next").find("\"result\":\"succeeded\""), std::string::npos);
    const ShownMail moved = waitForMail([&](const ShownMail& now) {
        return !now.searchHasKeyboard && now.highlighted == Rows{start.rows[1]};
    });
    EXPECT_EQ(moved.highlighted, Rows{start.rows[1]}) << ::testing::PrintToString(moved);
}

/// Selects `messageId` in the simulated Mail's viewer, scrolled into view, as a person's click does.
void clickMessage(sim::MailModel& model, const std::string& messageId) {
    model.change([&](sim::MailState& state) {
        for (sim::MailWindow& window : state.windows) {
            if (window.id == sim::MailScenario::viewer) {
                // The whole selection is replaced, so one row ends up highlighted, which the
                // callers wait for. The viewer's window must hold a `MailViewer`, or `std::get`
                // throws.
                std::get<sim::MailViewer>(window.content).selection = {messageId};
            }
        }
        sim::MailTree::scrollRowIntoView(state, sim::MailScenario::viewer, messageId);
    });
}

/// The rows of `mail` that `sender` sent, as the window writes them.
Rows rowsFrom(const ShownMail& mail, std::string_view sender) {
    Rows rows;
    std::ranges::copy_if(mail.rows, std::back_inserter(rows), [&](const std::string& row) {
        // The separator is part of the match, so that a sender whose name merely begins with
        // `sender` is not counted.
        return row.starts_with(std::string(sender) + " — ");
    });
    return rows;
}

// The newsletter's sender is far down the inbox, with more of its mail further down still: all of
// it goes, and the row that takes the place of the one the person chose is highlighted in view.
TEST_F(DesktopCommandsShown, UnsubscribeAndBlockArchivesTheSendersMailAndHighlightsTheNextRowInView) {
    showAndWaitUntilReady();
    const sim::MailboxPath inbox = sim::MailScenario::inbox();
    // Kept in a local of its own, since the messages found below are reached through pointers and
    // the state should outlive their use.
    const sim::MailState state = program.simulated().mail.model().state();
    const auto messages = state.messagesIn(inbox);
    const auto ivo = std::ranges::find(messages, "Ivo Kranjc", &sim::MailMessage::sender);
    ASSERT_NE(ivo, messages.end());
    clickMessage(program.simulated().mail.model(), (*ivo)->messageId);
    const ShownMail start = waitForMail([](const ShownMail& now) {
        return now.highlighted.size() == 1 && now.highlighted[0].starts_with("Ivo Kranjc — ");
    });
    const Rows ivos = rowsFrom(start, "Ivo Kranjc");
    // With three rows or more, the test tells archiving all of the sender's mail from archiving
    // the chosen message alone.
    ASSERT_GE(ivos.size(), 3u) << ::testing::PrintToString(start);
    const auto place = std::ranges::find(start.rows, start.highlighted.at(0));
    ASSERT_NE(place + 1, start.rows.end());
    // Taken before the command, while the chosen row still marks the place. This row must be
    // another sender's: one from Ivo Kranjc would be archived too and could never be highlighted
    // afterwards.
    const std::string next = *(place + 1);

    type(Qt::Key_U, Qt::ControlModifier);
    // The count is of the rows the window drew, so three rows give "Unsubscribed, blocked and
    // archived 3 from Ivo Kranjc".
    const std::string done =
        fmt::format("Unsubscribed, blocked and archived {} from Ivo Kranjc", ivos.size());
    EXPECT_TRUE(QTest::qWaitFor([&] { return toastShown() == done; }, windowPatience))
        << "the toast says " << toastShown().value_or("nothing");
    const ShownMail after =
        waitForMail([&](const ShownMail& now) { return rowsFrom(now, "Ivo Kranjc").empty(); });
    EXPECT_EQ(rowsFrom(after, "Ivo Kranjc"), Rows{}) << ::testing::PrintToString(after);
    waitUntilNoCommandRuns();
    // The wait asks for highlight and visibility together, and the two checks after it tell which
    // of them is missing.
    const ShownMail shown = waitForMail([&](const ShownMail& now) {
        return now.highlighted == Rows{next} && std::ranges::find(now.inView, next) != now.inView.end();
    });
    EXPECT_EQ(shown.highlighted, Rows{next}) << ::testing::PrintToString(shown);
    EXPECT_NE(std::ranges::find(shown.inView, next), shown.inView.end()) << "the highlighted row is in view";
    saveScreenshot(program.window(), "unsubscribed");
}

TEST_F(DesktopCommandsShown, PickDateAndTimeOpensMailsSheetAtATimeToComeForAMessageOfWeeksAgo) {
    showAndWaitUntilReady();
    const sim::MailState state = program.simulated().mail.model().state();
    const sim::MailMessage& oldest = *state.messagesIn(sim::MailScenario::inbox()).back();
    // The message must be more than 7 × 86400 = 604800 seconds old, a week. A time offered from
    // its own date would then lie in the past and fail the check below.
    ASSERT_LT(oldest.date, static_cast<double>(QDateTime::currentSecsSinceEpoch()) - 7 * 86400);
    clickMessage(program.simulated().mail.model(), oldest.messageId);
    // The key acts on the selected message, so the click must show in the window first.
    waitForMail([&](const ShownMail& now) {
        return now.highlighted == Rows{oldest.sender + " — " + oldest.subject};
    });
    type(Qt::Key_B);
    pickIn("pick");
    const ShownMail opened = waitForMail([](const ShownMail& now) { return now.remindMeSheet.has_value(); });
    ASSERT_TRUE(opened.remindMeSheet) << ::testing::PrintToString(opened);
    const ui::RemindMeSheetView& sheet = program.window().remindMeSheet();
    const QDateTime offered(sheet.dateField().date(), sheet.timeField().time());
    // Read after the sheet has opened, so the offer must still lie ahead by then and at most 7200
    // seconds away: at 14:10, a time after 14:10 and up to 16:10 passes.
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_GT(offered, now) << opened.remindMeSheet->c_str();
    EXPECT_LE(offered, now.addSecs(2 * 3600)) << opened.remindMeSheet->c_str();
    saveScreenshot(program.window(), "remindMeSheet");
}

TEST_F(DesktopCommandsShown, GoToReplyLaterShowsOnlyTheMessagesFlaggedWithReplyLatersColour) {
    showAndWaitUntilReady();
    type(Qt::Key_G);
    type(Qt::Key_R);
    const ShownMail shown =
        waitForMail([](const ShownMail& now) { return now.title == "Orange — Simulated Mail"; });
    EXPECT_EQ(shown.title, "Orange — Simulated Mail") << ::testing::PrintToString(shown);
    EXPECT_EQ(shown.sidebarHighlighted, Rows{"Orange"});
    EXPECT_NE(logLineOf("goToReplyLater").find("\"result\":\"succeeded\""), std::string::npos);
    const ui::MailRowsModel& rows = program.window().messageRows();
    // Without a row, the loop below would check nothing and pass.
    ASSERT_GT(rows.rowCount(), 0);
    for (int row = 0; row < rows.rowCount(); ++row) {
        EXPECT_EQ(rows.rowAt(row).flag, FlagColor::orange) << shown.rows.at(static_cast<std::size_t>(row));
    }
    saveScreenshot(program.window(), "replyLater");
}

TEST_F(DesktopCommandsShown, SemicolonAndColonOpenAndCloseTheConversationsTheListDraws) {
    showAndWaitUntilReady();
    const ShownMail collapsed = shownMail();
    // A reference to the window's own model, so the reads after the expansion see the new rows,
    // unlike `collapsed`, which stays as it was.
    const ui::MailRowsModel& rows = program.window().messageRows();
    ASSERT_EQ(collapsed.rows.at(0), "Ada Byron — Re: Holiday plans");
    EXPECT_EQ(rows.rowAt(0).conversation, 3u) << "the conversation at the top, drawn as one row";

    type(Qt::Key_Semicolon);
    // Three messages drawn as one row become three rows, hence two more. The count is for the
    // whole list, so another conversation among the simulated messages would change it.
    const ShownMail expanded =
        waitForMail([&](const ShownMail& now) { return now.rows.size() == collapsed.rows.size() + 2; });
    ASSERT_EQ(expanded.rows.size(), collapsed.rows.size() + 2) << ::testing::PrintToString(expanded);
    // The two older messages push the former second row from index 1 to index 3, where its depth
    // of 0 shows that it belongs to no conversation above.
    EXPECT_EQ(Rows(expanded.rows.begin(), expanded.rows.begin() + 4),
              (Rows{"Ada Byron — Re: Holiday plans", "Ben Ito — Re: Holiday plans",
                    "Ada Byron — Holiday plans", collapsed.rows[1]}));
    EXPECT_EQ(rows.rowAt(1).depth, 1) << "its older messages are drawn below its row";
    EXPECT_EQ(rows.rowAt(2).depth, 1);
    EXPECT_EQ(rows.rowAt(3).depth, 0);
    EXPECT_NE(logLineOf("expandConversations").find("\"result\":\"succeeded\""), std::string::npos);
    saveScreenshot(program.window(), "expanded");
    // Lets the expansion end before the key that undoes it.
    waitUntilNoCommandRuns();

    type(Qt::Key_Colon, Qt::ShiftModifier);
    const ShownMail closed = waitForMail([&](const ShownMail& now) { return now.rows == collapsed.rows; });
    EXPECT_EQ(closed.rows, collapsed.rows) << ::testing::PrintToString(closed);
    EXPECT_NE(logLineOf("collapseConversations").find("\"result\":\"succeeded\""), std::string::npos);
}

/// The text of the compose window the simulated Mail draws, while one shows.
std::optional<std::string> composeShown(const ui::SimulatedMailWindow& mail) {
    for (const auto& [id, window] : mail.otherWindows()) {
        const auto* text = window->findChild<QPlainTextEdit*>();
        // A window counts only while visible and when its text has a subject line, which passes
        // over hidden windows and ones of another kind.
        if (window->isVisible() && text != nullptr &&
            text->toPlainText().contains(QStringLiteral("Subject: "))) {
            return text->toPlainText().toStdString();
        }
    }
    return std::nullopt;
}

TEST_F(DesktopCommandsShown, AReplyShowsWhomItIsFromAndASnippetSignsItWithThatName) {
    showAndWaitUntilReady();
    // Its title is what "sign" finds in the panel below, and {my_name} is to become the name in
    // the reply's From line.
    addSnippet("Sign off", "Best, {my_name}");

    type(Qt::Key_R);
    ASSERT_TRUE(
        QTest::qWaitFor([this] { return composeShown(program.window()).has_value(); }, windowPatience));
    EXPECT_TRUE(composeShown(program.window())->starts_with("From: Robin Hale <me@home.example>\n"))
        << *composeShown(program.window());
    // The chord passes to Mail while Mail may still be moving focus into the new window.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            // Typed anew at each try, with up to 2000 ms for the panel to show. The first try that
            // shows it ends the wait, so the chord is not typed again into an open panel.
            type(Qt::Key_Semicolon, Qt::ControlModifier);
            return QTest::qWaitFor([] { return shown<ui::KeyPanel>() != nullptr; }, 2000);
        },
        windowPatience));
    auto* field = shown<ui::KeyPanel>()->findChild<ui::FieldLineEdit*>();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "sign");
    QTest::keyClick(field, Qt::Key_Return);
    // The ending is compared, not the whole text, so that it shows both where the snippet went and
    // that the name was filled in. A missing window counts as empty text and the wait goes on.
    EXPECT_TRUE(QTest::qWaitFor(
        [this] { return composeShown(program.window()).value_or("").ends_with("\n\nBest, Robin Hale"); },
        windowPatience))
        << composeShown(program.window()).value_or("(no compose window)");
}

} // namespace
} // namespace kestrova::uitest
