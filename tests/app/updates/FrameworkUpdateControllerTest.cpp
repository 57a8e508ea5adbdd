/*
 * Plays the update framework's part against FrameworkUpdateController and checks when a waiting
 * update gets installed. make() builds a controller on fakes and hand() gives it an update whose
 * install handler only counts and notes the call, so the application never really restarts. Tests
 * then set the idle time, the screen lock or the open window and let simulated time pass. Most
 * results are read from the install counter and from the journal, which keeps calls in order and
 * so can show that one thing happened before another.
 */
#include "app/updates/FrameworkUpdateController.hpp"

#include "app/ports/QueueMainSchedule.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeActivation.hpp"
#include "support/app/FakeNotificationCenter.hpp"
#include "support/app/Journal.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

constexpr const char* feed = "https://updates.kestrova.app/appcast.xml";
constexpr const char* key = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";

/// The framework a test plays: it records what the controller asks of it and hands the test
/// the delegate to report through.
class RecordingFramework final : public UpdateFramework {
public:
    RecordingFramework(fixtures::Journal& journal, UpdateFrameworkDelegate& delegate)
        : delegate(delegate), journal_(journal) {}

    void startUpdater() override { journal_.note("framework.start"); }
    bool automaticallyDownloadsUpdates() const override { return automatic; }
    // Keeps the value and returns true, so the getter above answers with the last value set.
    bool setAutomaticallyDownloadsUpdates(bool value) override {
        automatic = value;
        return true;
    }
    bool canCheckForUpdates() const override { return true; }
    void checkForUpdates() override { journal_.note("framework.check"); }
    bool checksForUpdates() const override { return true; }

    UpdateFrameworkDelegate& delegate;
    bool automatic = true;

private:
    fixtures::Journal& journal_;
};

// GoogleTest builds a new fixture for each test, so the journal, the defaults and the install
// counter start afresh every time.
class UpdateControllerTest : public ::testing::Test {
protected:
    sim::SimScheduler scheduler;
    // The clock pointer has an empty owner and so never deletes the scheduler, which is declared
    // first and therefore destroyed after the schedule.
    QueueMainSchedule schedule{scheduler.mainQueue(),
                               std::shared_ptr<platform::Clock>(std::shared_ptr<void>(), &scheduler)};
    fixtures::FakeNotificationCenter centre;
    fixtures::Journal journal;
    fixtures::FakeNotificationCenter::Client notifications{centre, journal};
    fixtures::FakeActivation activation;
    std::shared_ptr<platform::InMemoryUserDefaults> defaults =
        std::make_shared<platform::InMemoryUserDefaults>();
    double idleSeconds = 0;
    bool screenLocked = false;
    bool windowOpen = false;
    RecordingFramework* framework = nullptr;
    int installs = 0;

    // The idle, lock and window lambdas read the fixture's fields when called, so a test can
    // change a field after the controller exists. The identifier is fixed to make the stored value
    // predictable.
    std::shared_ptr<FrameworkUpdateController> make(std::optional<std::string> feedURL = feed) {
        FrameworkUpdateController::Ports ports{
            defaults,
            schedule,
            notifications,
            activation,
            {[this] { return idleSeconds; }, [this] { return screenLocked; }, [this] { return windowOpen; }},
            [] { return *Uuid::parse("00000000-0000-4000-8000-000000000001"); },
            [this](UpdateFrameworkDelegate& delegate) {
                auto made = std::make_unique<RecordingFramework>(journal, delegate);
                // The pointer is taken before ownership passes to the caller, and it is valid only
                // as long as that owner keeps the framework.
                framework = made.get();
                return made;
            },
        };
        return FrameworkUpdateController::make(
            std::move(ports), {"1.4", "212", std::move(feedURL), key},
            {[this] { journal.note("willRelaunch"); }, [this] { journal.note("relaunchAbandoned"); }});
    }

    // The true answer means that the controller has taken over the install, here for an update
    // that is not critical. The handler returns normally, which the controller later sees as a
    // relaunch that did not come.
    void hand(const std::shared_ptr<FrameworkUpdateController>& controller) {
        EXPECT_TRUE(controller->willInstallOnQuit(false, [this] {
            ++installs;
            journal.note("install");
        }));
    }

    void runFor(double seconds) { scheduler.runUntil(scheduler.now() + seconds); }
    long count(const std::string& line) const {
        return std::count(journal.lines.begin(), journal.lines.end(), line);
    }
};

TEST_F(UpdateControllerTest, StartsTheUpdaterOnlyForAConfiguredFeed) {
    const auto configured = make();
    EXPECT_EQ(count("framework.start"), 1);
    const auto unconfigured = make(std::string("http://updates.kestrova.app/appcast.xml"));
    // The count stays at 1: the same feed over http instead of https does not start the second
    // controller's updater.
    EXPECT_EQ(count("framework.start"), 1);
}

TEST_F(UpdateControllerTest, AnswersChannelsAndFeedParametersFromTheStoredPreferences) {
    const auto controller = make();
    EXPECT_EQ(controller->installID(), "00000000-0000-4000-8000-000000000001");
    EXPECT_EQ(defaults->value("KestrovaInstallID"), PropertyList("00000000-0000-4000-8000-000000000001"));
    EXPECT_TRUE(controller->allowedChannels().empty());
    controller->setReceivesBetaUpdates(true);
    EXPECT_EQ(defaults->value("KestrovaReceiveBetaUpdates"), PropertyList(true));
    EXPECT_EQ(controller->allowedChannels(), std::set<std::string>{"beta"});
    const auto parameters = controller->feedParameters();
    // The size is asserted first because the lines below index up to 3. They expect the two
    // version strings given in make() and then the beta channel.
    ASSERT_EQ(parameters.size(), 4u);
    EXPECT_EQ(parameters[1].at("value"), "1.4");
    EXPECT_EQ(parameters[2].at("value"), "212");
    EXPECT_EQ(parameters[3].at("value"), "beta");
}

TEST_F(UpdateControllerTest, ACriticalUpdateIsNeverTakenOver) {
    const auto controller = make();
    // The false answer leaves the update with the framework, so even a long idle time must not run
    // the handler.
    EXPECT_FALSE(controller->willInstallOnQuit(true, [this] { ++installs; }));
    idleSeconds = 1000;
    runFor(300);
    EXPECT_EQ(installs, 0);
}

TEST_F(UpdateControllerTest, TheScreenLockAloneStartsTheInstallUnlessAWindowIsOpen) {
    const auto controller = make();
    hand(controller);
    runFor(30);
    // Drops what was noted so far, so that the exact comparison at the end covers only the lock
    // events.
    journal.take();
    screenLocked = true;
    windowOpen = true;
    // The idle time is still 0, so only the lock could start an install, and the open window stops
    // it. The same notification has to be posted again once the window is closed.
    notifications.post("com.apple.screenIsLocked", {});
    EXPECT_EQ(installs, 0);
    windowOpen = false;
    notifications.post("com.apple.screenIsLocked", {});
    EXPECT_EQ(installs, 1);
    const std::string posted = "notifications.post com.apple.screenIsLocked";
    EXPECT_EQ(journal.lines, (std::vector<std::string>{posted, posted, "willRelaunch", "install"}))
        << "the engine stops before the install";
}

TEST_F(UpdateControllerTest, AnOpenWindowHoldsTheInstallForADay) {
    const auto controller = make();
    hand(controller);
    idleSeconds = 1000;
    windowOpen = true;
    // Stops 60 seconds short of a day, at 86,340 seconds. The window stays open throughout, so the
    // install after the last 60 seconds is due to the time limit and not to the window.
    runFor(86'400 - 60);
    EXPECT_EQ(installs, 0);
    runFor(60);
    EXPECT_EQ(installs, 1);
}

TEST_F(UpdateControllerTest, TurningAutomaticInstallOffForgetsTheUpdate) {
    const auto controller = make();
    hand(controller);
    controller->setAutomaticallyDownloadsUpdates(false);
    runFor(60);
    // Turning the setting on again does not bring the update back; 600 idle seconds pass without
    // an install.
    controller->setAutomaticallyDownloadsUpdates(true);
    idleSeconds = 1000;
    runFor(600);
    EXPECT_EQ(installs, 0);
}

TEST_F(UpdateControllerTest, AMissedRelaunchRestartsTheEngineAndRetriesAtMostThreeTimes) {
    const auto controller = make();
    hand(controller);
    idleSeconds = 1000;
    runFor(60);
    EXPECT_EQ(installs, 1);
    runFor(120);
    EXPECT_EQ(count("relaunchAbandoned"), 1);
    // Sixty seconds led to the install and another 120 to giving up on it, so 1,800 seconds leave
    // room for ten such rounds. Only two more take place, which shows the limit of three.
    runFor(10 * 180);
    EXPECT_EQ(installs, 3);
    EXPECT_EQ(count("willRelaunch"), 3);
    EXPECT_EQ(count("relaunchAbandoned"), 3);
}

TEST_F(UpdateControllerTest, RelaunchCallbacksRunOncePerRelaunch) {
    const auto controller = make();
    // Both calls announce the same relaunch, so the callback must run for the first and not again
    // for the second. The two aborts below are paired off in the same way.
    controller->willInstallUpdate();
    controller->willRelaunchApplication();
    EXPECT_EQ(count("willRelaunch"), 1);
    controller->abortedWithError();
    controller->abortedWithError();
    EXPECT_EQ(count("relaunchAbandoned"), 1);
}

TEST_F(UpdateControllerTest, AnAbortWithoutARelaunchRunsNothingAndForgetsTheUpdate) {
    const auto controller = make();
    hand(controller);
    controller->abortedWithError();
    // No relaunch was announced, so there is nothing to take back, but the update handed over is
    // dropped all the same.
    EXPECT_EQ(count("relaunchAbandoned"), 0);
    idleSeconds = 1000;
    runFor(600);
    EXPECT_EQ(installs, 0);
}

TEST_F(UpdateControllerTest, AUserInitiatedShowingBringsTheApplicationToTheFront) {
    const auto controller = make();
    controller->willShowUpdate(false);
    EXPECT_TRUE(activation.calls.empty());
    controller->willShowUpdate(true);
    EXPECT_EQ(activation.calls, std::vector<std::string>{"activateSelf"});
}

} // namespace
} // namespace kestrova
