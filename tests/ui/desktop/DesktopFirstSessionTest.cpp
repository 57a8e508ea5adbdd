/*
 * Drives the simulated Mail's window with keys and clicks, as in a person's first session, and
 * checks the title, rows, highlight and sidebar it shows. The tests send input, poll with
 * waitForMail until the shown state fits, then assert on the snapshot that wait returned, so a
 * failure tells what was on screen. Expected lists come from rowsOf, which reads the simulated
 * model and not the window. The last test leaves out the rig's ready step, because it is about
 * which window has the keyboard while Mail's is only just showing.
 */
#include "ui/desktop/DesktopProgramRig.hpp"
#include "ui/desktop/DesktopWindows.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/onboarding/WelcomeView.hpp"

#include <QWindow>
#include <algorithm>
#include <set>

namespace kestrova::uitest {
namespace {

using Rows = std::vector<std::string>;

struct DesktopFirstSession : DesktopProgramRig {
    /// The rows a mailbox ought to show: the messages `belongs` picks, newest first, a
    /// conversation's newest alone as the list draws its conversations collapsed, as the window
    /// writes a row. Worked out here from the messages alone, apart from how Mail gathers them.
    Rows rowsOf(const std::function<bool(const sim::MailMessage&)>& belongs) {
        std::vector<sim::MailMessage> picked;
        const sim::MailState state = program.simulated().mail.model().state();
        for (const sim::MailMessage& message : state.messages) {
            if (belongs(message)) {
                picked.push_back(message);
            }
        }
        // Must come before the loop below, which keeps the first message it meets of a
        // conversation: newest first makes that the newest one. The stable sort leaves messages of
        // equal date in the model's order.
        std::ranges::stable_sort(picked, std::ranges::greater{}, &sim::MailMessage::date);
        Rows rows;
        std::set<std::string> conversations;
        for (const sim::MailMessage& message : picked) {
            // A message without a conversation is taken before insert is tried, so such messages
            // are not folded into one. Dates 30, 20 and 10 with conversations "a", "" and "a" give
            // the rows of 30 and 20: the second insert of "a" reports false.
            if (message.conversation.empty() || conversations.insert(message.conversation).second) {
                rows.push_back(message.sender + " — " + message.subject);
            }
        }
        return rows;
    }
    /// Types a two-key sequence such as "g i".
    void typeSequence(Qt::Key prefix, Qt::Key second) {
        type(prefix);
        type(second);
    }
};

// Compares the whole row text, so a row counts as gone only when no other message has the same
// sender and subject.
bool contains(const Rows& rows, const std::string& row) {
    return std::ranges::find(rows, row) != rows.end();
}

// The steps build on one another. J and K must end on the first row again before E, since the
// checks after it take rows[0] for the archived message and rows[1] for the one that moves up.
TEST_F(DesktopFirstSession, TheReadmesFirstSessionMovesArchivesAndEndsInAllInboxesWithMailOfBothAccounts) {
    showAndWaitUntilReady();
    const ShownMail start = shownMail();
    ASSERT_EQ(start.title, "Home — Inbox — Simulated Mail");
    // An ASSERT, because rows[0] and rows[1] are indexed from here on and a shorter list would be
    // read past its end.
    ASSERT_GE(start.rows.size(), 3u);
    ASSERT_EQ(start.highlighted, Rows{start.rows[0]});

    type(Qt::Key_J);
    EXPECT_EQ(
        waitForMail([&](const ShownMail& now) { return now.highlighted == Rows{start.rows[1]}; }).highlighted,
        Rows{start.rows[1]});
    type(Qt::Key_K);
    EXPECT_EQ(
        waitForMail([&](const ShownMail& now) { return now.highlighted == Rows{start.rows[0]}; }).highlighted,
        Rows{start.rows[0]});
    type(Qt::Key_E);
    // Waits for both the missing row and the new highlight, so the snapshot is not one taken
    // between the two changes.
    const ShownMail archived = waitForMail([&](const ShownMail& now) {
        return !contains(now.rows, start.rows[0]) && now.highlighted == Rows{start.rows[1]};
    });
    EXPECT_FALSE(contains(archived.rows, start.rows[0])) << ::testing::PrintToString(archived);
    EXPECT_EQ(archived.highlighted, Rows{start.rows[1]}) << "the row below takes the selection";

    typeSequence(Qt::Key_G, Qt::Key_I);
    // Worked out after the archive has shown, so the model no longer has that message in an Inbox.
    // A path is account and mailbox, such as {"Home", "Inbox"}, and only the second part is
    // compared, which takes in the Inbox of each account.
    const Rows inboxes = rowsOf([](const sim::MailMessage& message) {
        return message.mailbox.size() == 2 && message.mailbox[1] == "Inbox";
    });
    const ShownMail all = waitForMail([&](const ShownMail& now) { return now.rows == inboxes; });
    saveScreenshot(program.window(), "allInboxes");
    EXPECT_EQ(all.title, "All Inboxes — Simulated Mail");
    EXPECT_EQ(all.sidebarHighlighted, Rows{"All Inboxes"});
    EXPECT_EQ(all.rows, inboxes) << ::testing::PrintToString(all);
    EXPECT_TRUE(contains(all.rows, "Dana Osei — Quarterly figures")) << "the Work account's inbox is in";
    EXPECT_FALSE(contains(all.rows, start.rows[0])) << "the archived message is not";

    // The next Command works in the mailbox the Command went to.
    type(Qt::Key_J);
    // J lands on the first row here, whereas in the starting mailbox it went from the first row to
    // the second.
    EXPECT_EQ(
        waitForMail([&](const ShownMail& now) { return now.highlighted == Rows{inboxes[0]}; }).highlighted,
        Rows{inboxes[0]});
}

TEST_F(DesktopFirstSession, EveryGoToCommandLandsInAMailboxWhoseListShowsItsMessages) {
    showAndWaitUntilReady();
    using Belongs = std::function<bool(const sim::MailMessage&)>;
    // Matches the mailbox name in whichever account, but leaves out messages with a reminder,
    // which the "g b" case expects under Remind Me. The predicate holds its own copy of the name
    // because it outlives this call.
    const auto inMailboxNamed = [](std::string name) {
        return [name](const sim::MailMessage& message) {
            return message.mailbox.size() == 2 && message.mailbox[1] == name && !message.remindAt;
        };
    };
    // Compares the full path, so the account counts too, and a reminder makes no difference.
    const auto inMailbox = [](sim::MailboxPath path) {
        return [path](const sim::MailMessage& message) { return message.mailbox == path; };
    };
    // The cases run one after another in the same window, each starting where the one before
    // ended. Go to Archive stands first because it depends on the message selected at the start.
    const struct {
        const char* keys;
        Qt::Key prefix;
        Qt::Key second;
        /// The mailbox picker's text, for Go to Mailbox.
        const char* picked;
        // The title without its ending, which the loop adds: "Flagged" is awaited as "Flagged —
        // Simulated Mail".
        std::string title;
        // The sidebar row carries the mailbox name alone, so "Home — Archive" is highlighted as
        // "Archive".
        std::string sidebar;
        Belongs belongs;
    } cases[] = {
        // Go to Archive takes the account of the selected message, Home's.
        {"g a", Qt::Key_G, Qt::Key_A, nullptr, "Home — Archive", "Archive", inMailbox({"Home", "Archive"})},
        {"g l", Qt::Key_G, Qt::Key_L, "clients", "Work — Clients", "Clients", inMailbox({"Work", "Clients"})},
        {"g s", Qt::Key_G, Qt::Key_S, nullptr, "Flagged", "Flagged",
         [](const sim::MailMessage& message) { return message.flag.has_value(); }},
        {"g t", Qt::Key_G, Qt::Key_T, nullptr, "All Sent", "All Sent", inMailboxNamed("Sent")},
        {"g d", Qt::Key_G, Qt::Key_D, nullptr, "All Drafts", "All Drafts", inMailboxNamed("Drafts")},
        {"g i", Qt::Key_G, Qt::Key_I, nullptr, "All Inboxes", "All Inboxes", inMailboxNamed("Inbox")},
        {"g b", Qt::Key_G, Qt::Key_B, nullptr, "Remind Me", "Remind Me",
         [](const sim::MailMessage& message) { return message.remindAt.has_value(); }},
        // Reply Later's mailbox is its colour's below Flagged.
        {"g r", Qt::Key_G, Qt::Key_R, nullptr, "Orange", "Orange",
         [](const sim::MailMessage& message) { return message.flag == FlagColor::orange; }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.keys);
        typeSequence(testCase.prefix, testCase.second);
        // Such a sequence only opens the picker; the mailbox changes once a row has been picked in
        // it.
        if (testCase.picked != nullptr) {
            pickIn(testCase.picked);
        }
        const std::string title = testCase.title + " — Simulated Mail";
        const Rows expected = rowsOf(testCase.belongs);
        // Title, rows and sidebar must fit in the same snapshot, or the expectations below could
        // read a window that is only partly updated.
        const ShownMail now = waitForMail([&](const ShownMail& shown) {
            return shown.title == title && shown.rows == expected &&
                   shown.sidebarHighlighted == Rows{testCase.sidebar};
        });
        EXPECT_EQ(now.title, title);
        EXPECT_EQ(now.sidebarHighlighted, Rows{testCase.sidebar});
        EXPECT_EQ(now.rows, expected) << ::testing::PrintToString(now);
        // Two empty lists would compare equal and prove nothing, so each mailbox but Remind Me
        // must have messages to show.
        EXPECT_TRUE(!expected.empty() || testCase.title == "Remind Me") << "the mailbox has messages to show";
    }
}

TEST_F(DesktopFirstSession, AClickOnAMailboxInTheSidebarShowsIt) {
    showAndWaitUntilReady();
    const ui::MailRowsModel& rows = program.window().sidebarRows();
    QListView* sidebar = nullptr;
    // The sidebar is told from other list views by the model it draws.
    for (QListView* view : program.window().findChildren<QListView*>()) {
        if (view->model() == &rows) {
            sidebar = view;
        }
    }
    ASSERT_NE(sidebar, nullptr);
    for (const std::string mailbox : {"All Inboxes", "Clients"}) {
        SCOPED_TRACE(mailbox);
        int row = 0;
        // Ends at rowCount when no row has the title, which the assertion below catches before the
        // row is used as an index.
        while (row < rows.rowCount() && rows.rowAt(row).title != mailbox) {
            ++row;
        }
        ASSERT_LT(row, rows.rowCount());
        // The row has to be scrolled into view first, since visualRect gives its place in the
        // viewport and a click outside the visible part would miss it.
        sidebar->scrollTo(rows.index(row));
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {},
                          sidebar->visualRect(rows.index(row)).center());
        const ShownMail now =
            waitForMail([&](const ShownMail& shown) { return shown.sidebarHighlighted == Rows{mailbox}; });
        EXPECT_EQ(now.sidebarHighlighted, Rows{mailbox});
        EXPECT_FALSE(now.rows.empty());
    }
}

TEST_F(DesktopFirstSession, AFirstStartShowsTheWelcomeWindowAboveMailWithTheKeyboard) {
    // The program went through launch first, as on a person's first start; Mail's window shows
    // after the Welcome window was made.
    QWidget* welcome = windowWith<ui::WelcomeView>();
    ASSERT_NE(welcome, nullptr);
    program.window().show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&program.window()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == welcome; }, windowPatience))
        << "the keyboard is in "
        << (QApplication::activeWindow() ? QApplication::activeWindow()->windowTitle().toStdString()
                                         : "no window");
    // A widget has no window handle until its native window exists, and the next check reads
    // through it.
    ASSERT_NE(welcome->windowHandle(), nullptr);
    EXPECT_EQ(welcome->windowHandle()->transientParent(), program.window().windowHandle())
        << "a window manager keeps it above Mail's window";
}

} // namespace
} // namespace kestrova::uitest
