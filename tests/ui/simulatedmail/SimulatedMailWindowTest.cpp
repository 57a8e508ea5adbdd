#include "ui/simulatedmail/SimulatedMailWindow.hpp"

#include "platform/clock/SystemClock.hpp"
#include "platform/events/EventFlag.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/mail/SimulatedMail.hpp"
#include "support/core/keys/LayoutFixtures.hpp"
#include "ui/harness/Screenshots.hpp"
#include "ui/ports/QtMainQueue.hpp"

#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <thread>

namespace kestrova::ui {
namespace {

std::vector<std::string> titles(const MailRowsModel& rows) {
    std::vector<std::string> shown;
    for (int row = 0; row < rows.rowCount(); ++row) {
        shown.push_back(rows.rowAt(row).title + (rows.rowAt(row).selected ? " *" : ""));
    }
    return shown;
}

struct SimulatedMailWindowTest : ::testing::Test {
    platform::SystemClock clock;
    std::shared_ptr<QtMainQueue> mainQueue = std::make_shared<QtMainQueue>();
    sim::FakeAX fake{clock};
    sim::FakeEventServices events{clock, mainQueue};
    sim::SimulatedMail mail{fake, sim::MailScenario::defaultMail()};
    SimulatedMailWindow window{mail.model(), events, fixtures::usScan()};
};

TEST_F(SimulatedMailWindowTest, ShowsTheSidebarAndTheInboxWithItsSelection) {
    window.show();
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
    EXPECT_EQ(std::ranges::count_if(shown, [](const std::string& title) { return title.ends_with(" *"); }),
              1);
    EXPECT_EQ(shown.at(9), "Today *");
    EXPECT_EQ(window.windowTitle(), "Today — Simulated Mail");
}

TEST_F(SimulatedMailWindowTest, OpensWithinTheScreenItOpensOn) {
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    ASSERT_LT(available.width(), 1400) << "the screen has room for the window as Mail opens it";
    EXPECT_TRUE(available.contains(window.frameGeometry()))
        << "window " << window.frameGeometry().width() << "x" << window.frameGeometry().height() << " at "
        << window.frameGeometry().x() << "," << window.frameGeometry().y() << " on a screen of "
        << available.width() << "x" << available.height();
}

TEST_F(SimulatedMailWindowTest, FollowsChangesMadeOnAnotherThread) {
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
    EXPECT_TRUE(window.bannerText().startsWith("Remind Me: "));
    QWidget& compose = *window.otherWindows().begin()->second;
    EXPECT_EQ(compose.windowTitle(), "Lunch");
    EXPECT_TRUE(compose.findChild<QPlainTextEdit*>()->toPlainText().startsWith("To: eli@work.example\n"));
    uitest::saveScreenshot(window, "viewer");
    uitest::saveScreenshot(compose, "compose");
}

TEST_F(SimulatedMailWindowTest, TypesKeysThroughTheEventServicesAndDrawsNothingOfItsOwn) {
    events.setFrontmost(mail.pid());
    window.show();
    QTest::keyClick(&window, Qt::Key_J);
    QTest::keyClick(&window, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.keysReceived(mail.pid()).size() == 4; }));
    const auto keys = events.keysReceived(mail.pid());
    EXPECT_EQ(keys[0]->integerField(platform::EventField::keyboardEventKeycode), 38);
    EXPECT_EQ(keys[2]->integerField(platform::EventField::keyboardEventKeycode), 6);
    EXPECT_EQ(keys[2]->flags() & platform::EventFlag::command, platform::EventFlag::command);
    // Mail itself does not move: only Mail's own key handling, absent here, would.
    EXPECT_EQ(titles(window.messageRows())[0], "Ada Byron *");
}

} // namespace
} // namespace kestrova::ui
