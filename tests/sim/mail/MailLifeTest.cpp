/*
 * Checks how quitting, launching and switching applications change a simulated Mail: what the fake
 * workspace tells its observers, which application is in front, which process id Mail has and what
 * a window element kept from before answers. The first test runs a table of actions, each on fresh
 * fakes, and compares results once the scheduler is idle. The second posts keys by process id and
 * reads the viewer's selection to see which id still reaches Mail.
 */
#include "sim/mail/MailLife.hpp"

#include "engine/events/SyntheticKeys.hpp"
#include "sim/events/FakeEventServices.hpp"
#include "sim/mail/MailKeys.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace kestrova::sim {
namespace {

using platform::ApplicationNotice;

// Its pid differs from Mail's 4242 and from the 5000 used for a relaunch, so a notice line shows
// by its number which application it is about.
platform::RunningApplication other() {
    platform::RunningApplication application;
    application.pid = 777;
    application.bundleIdentifier = "org.example.editor";
    return application;
}

// One action on a running Mail and what must hold afterwards. The notices are compared as a whole
// list, so an extra one fails the row as much as a missing one.
struct LifeCase {
    std::string name;
    std::function<void(MailLife&)> act;
    /// What the workspace told after the start, in order.
    std::vector<std::string> notices;
    // Pid of the application in front, or nullopt when there is none, as after Mail quits.
    std::optional<std::int32_t> front;
    // What Mail reports as its pid. It keeps 4242 after a quit and takes 5000 only when the launch
    // follows a quit.
    std::int32_t pid;
    /// What the old main window answers for its role.
    platform::AXError oldWindow;
    // Whether a node named w1 is found again after the action. After a relaunch it is, although
    // the element fetched earlier has become invalid.
    bool newWindowShown;
};

TEST(MailLifeTest, QuitLaunchAndActivationReachTheTreeAndTheWorkspace) {
    const std::vector<LifeCase> cases{
        {"quit",
         [](MailLife& life) { life.quit(); },
         {"terminated 4242"},
         std::nullopt,
         4242,
         platform::AXErrorCode::invalidUIElement,
         false},
        {"quit twice tells once",
         [](MailLife& life) {
             life.quit();
             life.quit();
         },
         {"terminated 4242"},
         std::nullopt,
         4242,
         platform::AXErrorCode::invalidUIElement,
         false},
        {"quit then launch",
         [](MailLife& life) {
             life.quit();
             life.launch(5000);
         },
         {"terminated 4242", "launched 5000", "activated 5000"},
         5000,
         5000,
         platform::AXErrorCode::invalidUIElement,
         true},
        {"launch while running does nothing",
         [](MailLife& life) { life.launch(5000); },
         {},
         4242,
         4242,
         platform::AXErrorCode::success,
         true},
        {"another application in front",
         [](MailLife& life) { life.bringToFront(other()); },
         {"launched 777", "activated 777"},
         777,
         4242,
         platform::AXErrorCode::success,
         true},
        {"Mail activated again",
         [](MailLife& life) {
             life.bringToFront(other());
             life.activate();
         },
         {"launched 777", "activated 777", "activated 4242"},
         4242,
         4242,
         platform::AXErrorCode::success,
         true},
        {"a quit Mail is not activated",
         [](MailLife& life) {
             life.quit();
             life.activate();
         },
         {"terminated 4242"},
         std::nullopt,
         4242,
         platform::AXErrorCode::invalidUIElement,
         false},
    };
    for (const LifeCase& row : cases) {
        SCOPED_TRACE(row.name);
        SimScheduler scheduler;
        FakeAX fake{scheduler};
        FakeWorkspace workspace;
        SimulatedMail mail{fake, MailScenario::defaultMail()};
        MailLife life{mail, workspace};
        // Fetched before the action, so it still stands for the first process's window after a
        // relaunch.
        const platform::AXElement window = fake.element(mail.facade().node("w1").value_or(0));
        std::vector<std::string> notices;
        // Declared after the notices, so the subscriptions are destroyed before the list their
        // callbacks write to.
        std::vector<platform::Subscription> subscriptions;
        for (const auto notice :
             {ApplicationNotice::launched, ApplicationNotice::activated, ApplicationNotice::terminated}) {
            const std::string name = notice == ApplicationNotice::launched    ? "launched"
                                     : notice == ApplicationNotice::activated ? "activated"
                                                                              : "terminated";
            // The name is captured by copy because it ends with the loop pass, while all three
            // callbacks share one list, which keeps the order between kinds of notice.
            subscriptions.push_back(
                workspace.observe(notice, scheduler.mainQueue(),
                                  [&notices, name](const platform::RunningApplication& application) {
                                      notices.push_back(fmt::format("{} {}", name, application.pid));
                                  }));
        }
        row.act(life);
        // Observers were registered on the scheduler's main queue, so the list is complete only
        // once that has run.
        scheduler.runUntilIdle();
        EXPECT_EQ(notices, row.notices);
        const auto front = workspace.frontmostApplication();
        EXPECT_EQ(front ? std::optional(front->pid) : std::nullopt, row.front);
        EXPECT_EQ(mail.pid(), row.pid);
        EXPECT_EQ(fake.copyAttributeValue(window, "AXRole").error, row.oldWindow);
        EXPECT_EQ(mail.facade().node("w1").has_value(), row.newWindowShown);
    }
}

TEST(MailLifeTest, KeysReachTheLaunchedMailAndNotTheProcessThatQuit) {
    SimScheduler scheduler;
    FakeAX fake{scheduler};
    FakeEventServices events{scheduler, scheduler.mainQueue()};
    FakeWorkspace workspace;
    SimulatedMail mail{fake, MailScenario::defaultMail()};
    // Built before the quit and never replaced: the press sent to 5000 has to get through this
    // same object.
    MailKeys keys{mail, events, scheduler};
    MailLife life{mail, workspace};
    // Posts both events of one arrow key press. A failed ASSERT_TRUE leaves only this lambda, and
    // the test itself goes on.
    const auto down = [&](std::int32_t pid) {
        const auto pair = SyntheticKeys::events(events, 125, SyntheticKeys::arrowKeyFlags);
        ASSERT_TRUE(pair);
        events.postToPid(pid, pair->first);
        events.postToPid(pid, pair->second);
        scheduler.runUntilIdle();
    };
    const auto selection = [&] {
        return std::get<MailViewer>(mail.model().state().window(MailScenario::viewer)->content).selection;
    };
    const auto before = selection();
    life.quit();
    life.launch(5000);
    // The old pid is tried first and must leave the selection alone. The same press to 5000 must
    // then change it, which shows that the first press did nothing because of its pid and not
    // because the key has no effect.
    down(4242);
    EXPECT_EQ(selection(), before);
    down(5000);
    EXPECT_NE(selection(), before);
}

} // namespace
} // namespace kestrova::sim
