#include "app/delegate/AppDelegate.hpp"
#include "support/app/AppDelegateRig.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::AppDelegateRig;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Compared as a whole and in order, so a member added to the delegate, dropped from it or moved
// must be changed here too.
const std::vector<std::string> initLines{"make pickers",        "make settings",    "make snippets",
                                         "make permission",     "make log",         "make helpPanel",
                                         "make selectModeRing", "make mailWatcher", "make voiceOver"};

TEST(AppDelegateLaunch, InitMakesItsMembersInOrderAndStartsNothing) {
    AppDelegateRig rig;
    rig.make();
    EXPECT_EQ(rig.journal.take(), initLines);
    EXPECT_FALSE(rig.delegate->hasEngine());
    // Work left on the scheduler for a later time would move its clock while it runs dry, so an
    // elapsed time of zero shows that construction set no timer.
    rig.scheduler.runUntilIdle();
    EXPECT_EQ(rig.scheduler.elapsed(), 0.0) << "nothing waits for a later time";
}

TEST(AppDelegateLaunch, RunsItsStepsInOrder) {
    AppDelegateRig rig;
    rig.make();
    // Taking the lines also empties the journal, which keeps those of construction out of the
    // exact match below.
    rig.journal.take();
    rig.delegate->applicationDidFinishLaunching();
    // ElementsAre matches the complete list, so an extra step fails as surely as a swapped one.
    // The tap count noted with onboarding shows that the engine already listens by then; without
    // trust the same line reads 0 tap.
    EXPECT_THAT(rig.journal.take(),
                ElementsAre("make updates", "make engine", "pickers.paletteSetup", "pickers.snippetSetup",
                            "voiceOver.start", "make onboarding, 1 tap", "make problems",
                            "mailWatcher.onChange", "mailWatcher.start", "problems.start", "make diagnostics",
                            "make sync", "make settingsModel", "make settingsWindow", "sync.onStatusChange",
                            "pickers.paletteOpenSettings", "pickers.snippetsOpenSettings", "make statusMenu",
                            "notifications.observe org.tallowmere.Kestrova.showSettings",
                            "notifications.observe org.tallowmere.Kestrova.openURLs", "onboarding.advance",
                            "sync.start"));

    MailEngine& engine = *rig.delegate->engine();
    EXPECT_EQ(engine.settings(), rig.delegate->settings()->current());
    EXPECT_EQ(engine.delegate(), rig.delegate);
    EXPECT_TRUE(rig.delegate->sessionLinePending());
    EXPECT_TRUE(rig.problems->setup.wasTrusted);
    // A change made after launch must leave exactly two lines, sync before the settings model,
    // which shows that the delegate listens to the store.
    rig.changeSettings([](KestrovaSettings& settings) { settings.inboxZeroMode = true; });
    EXPECT_EQ(rig.journal.take(), (std::vector<std::string>{"sync.settingsChanged", "model.settings"}))
        << "the store's changes reach the delegate";
}

TEST(AppDelegateLaunch, WithoutTrustTheEngineWaitsAndAFinishedOnboardingAsksForAccess) {
    static const struct {
        bool onboardingFinished;
        // The two endings differ only in the sheet that asks for access, which comes between
        // onboarding and sync when onboarding was finished earlier.
        std::vector<std::string> ending;
    } cases[] = {
        {true, {"onboarding.advance", "onboarding.showAccessibilitySheet", "sync.start"}},
        {false, {"onboarding.advance", "sync.start"}},
    };
    for (const auto& test : cases) {
        AppDelegateRig rig;
        rig.fake.setTrusted(false);
        rig.onboardingFinished = test.onboardingFinished;
        rig.launch();
        const std::vector<std::string> lines = rig.journal.take();
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), "make onboarding, 0 tap") != lines.end());
        // Only the tail is compared, as many lines as the case lists: the last three or the last
        // two. The cast gives the signed offset that iterator arithmetic expects.
        EXPECT_EQ(std::vector(lines.end() - static_cast<std::ptrdiff_t>(test.ending.size()), lines.end()),
                  test.ending);
        EXPECT_FALSE(rig.problems->setup.wasTrusted);

        // Five seconds without trust must leave no tap, so the one counted after the grant can
        // only come from the grant.
        rig.runFor(5.0);
        EXPECT_EQ(rig.events.liveTapCount(), 0U);
        rig.fake.setTrusted(true);
        rig.runFor(2.0);
        EXPECT_EQ(rig.events.liveTapCount(), 1U) << "the engine starts within 2 s of the grant";
    }
}

TEST(AppDelegateLaunch, ASecondCopyHandsOverAndTheFirstShowsItsSettings) {
    AppDelegateRig first;
    first.launch();
    first.journal.take();

    // Sharing the first rig's centre and application list lets this copy find the first and lets
    // its notification reach it.
    AppDelegateRig second(first.center, first.runningApplications);
    second.process.pid = 600;
    // The copy lists itself as well, as a real desktop would, so the check must tell its own pid,
    // 600, from the other one, 500.
    second.runningApplications->applications.push_back(
        {600, AppDelegateRig::bundleIdentifier, "/tmp/K.app", false});
    second.make();
    second.journal.take();
    second.delegate->applicationDidFinishLaunching();

    // Activation is yielded to the running copy before the notification is posted, and ending the
    // program comes last.
    EXPECT_THAT(second.journal.take(),
                ElementsAre("activation.yield 500", "notifications.post org.tallowmere.Kestrova.showSettings",
                            "application.terminate"));
    EXPECT_FALSE(second.delegate->hasEngine());
    EXPECT_FALSE(second.delegate->statusMenu());
    EXPECT_THAT(first.journal.take(), ElementsAre("settingsWindow.show"));
}

TEST(AppDelegateLaunch, ASecondCopyHandsItsURLsToTheFirstWhichOpensThem) {
    AppDelegateRig first;
    first.launch();
    first.journal.take();

    AppDelegateRig second(first.center, first.runningApplications);
    second.process.pid = 600;
    // Of the three arguments the web address is left out and the other two go on as written: the
    // scheme is matched whatever its case, and the escaped %40 is not decoded on the way.
    second.process.arguments = {"https://example.com", "kestrova://message/a%40b", "KESTROVA://message/c"};
    second.runningApplications->applications.push_back(
        {600, AppDelegateRig::bundleIdentifier, "/tmp/K.app", false});
    second.make();
    second.journal.take();
    second.delegate->applicationDidFinishLaunching();

    EXPECT_THAT(second.journal.take(),
                ElementsAre("activation.yield 500",
                            "notifications.post org.tallowmere.Kestrova.openURLs kestrova://message/a%40b "
                            "KESTROVA://message/c",
                            "application.terminate"));
    EXPECT_FALSE(second.delegate->hasEngine());
    // The first copy turns each link into Mail's form: a%40b is read as a@b, put in angle brackets
    // and escaped again, giving %3Ca%40b%3E.
    EXPECT_THAT(first.journal.take(),
                ElementsAre("make feedback", "make messageLinks",
                            "open message:%3Ca%40b%3E with /System/Applications/Mail.app",
                            "open message:%3Cc%3E with /System/Applications/Mail.app"))
        << "the first copy opens the messages and shows no Settings window";
}

TEST(AppDelegateLaunch, ASecondCopyWithNoLinkThatCanBeHandedOverEndsWithAnError) {
    AppDelegateRig first;
    first.launch();
    first.journal.take();

    AppDelegateRig second(first.center, first.runningApplications);
    second.process.pid = 600;
    // The id alone has maxTextSize characters and the link's start adds 19 more, so the link
    // cannot fit in one notification.
    second.process.arguments = {"kestrova://message/" + std::string(NotificationMessage::maxTextSize, 'a')};
    second.runningApplications->applications.push_back(
        {600, AppDelegateRig::bundleIdentifier, "/tmp/K.app", false});
    second.make();
    second.journal.take();
    second.delegate->applicationDidFinishLaunching();

    // With nothing to hand over, no notification is posted and the program exits with status 1
    // instead of terminating normally. The link is kept in leftOut, and the first copy hears
    // nothing.
    EXPECT_THAT(second.journal.take(), ElementsAre("activation.yield 500", "application.exit 1"));
    ASSERT_TRUE(second.delegate->handedOver());
    EXPECT_EQ(second.delegate->handedOver()->leftOut, second.process.arguments);
    EXPECT_TRUE(first.journal.take().empty());
}

TEST(AppDelegateLaunch, TheURLsOfTheFirstStartOpenOnceLaunchIsThrough) {
    AppDelegateRig rig;
    rig.process.arguments = {"kestrova://message/a%40b"};
    rig.launch();
    const std::vector<std::string> lines = rig.journal.take();
    // Stops the test here if there are fewer than four lines, since stepping back four from the
    // end would then leave the vector.
    ASSERT_GE(lines.size(), 4U);
    EXPECT_THAT(std::vector(lines.end() - 4, lines.end()),
                ElementsAre("sync.start", "make feedback", "make messageLinks",
                            "open message:%3Ca%40b%3E with /System/Applications/Mail.app"));
}

TEST(AppDelegateLaunch, ACopyReplacingTheRunningOneLaunches) {
    AppDelegateRig rig;
    rig.process.pid = 600;
    // Naming pid 500 as the copy to replace lets this one launch fully beside it, where it would
    // otherwise hand over and end.
    rig.process.arguments = {"--replacing", "500"};
    rig.launch();
    EXPECT_TRUE(rig.delegate->statusMenu());
    EXPECT_EQ(rig.events.liveTapCount(), 1U);
}

TEST(AppDelegateLaunch, TheDumpModeRunsBeforeTheSingleCopyCheck) {
    AppDelegateRig rig;
    rig.process.pid = 600;
    // The flag is given twice to show that the first path, out.txt, is the one that counts.
    rig.process.arguments = {"--dump-ax", "out.txt", "--dump-ax", "other.txt"};
    rig.make();
    rig.journal.take();
    rig.delegate->applicationDidFinishLaunching();
    // One line in all: neither the hand-over nor any launch step may leave another.
    EXPECT_THAT(rig.journal.take(), ElementsAre("dump.run out.txt")) << "another copy runs, yet no hand-over";
    EXPECT_FALSE(rig.delegate->statusMenu());
}

// The search stops at the first flag and takes the next argument as it is, so a second flag can
// itself become the path. A flag at the end has nothing after it and gives no path.
TEST(AppDelegateLaunch, TheDumpPathIsTheArgumentAfterTheFirstFlag) {
    static const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> path;
    } cases[] = {
        {{"--dump-ax", "a.txt"}, "a.txt"},
        {{"-x", "--dump-ax", "a.txt", "--dump-ax", "b.txt"}, "a.txt"},
        {{"--dump-ax", "--dump-ax"}, "--dump-ax"},
        {{"--dump-ax"}, std::nullopt},
        {{"a.txt"}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(AppDelegate::dumpAXPath(test.arguments), test.path)
            << ::testing::PrintToString(test.arguments);
    }
}

TEST(AppDelegateLaunch, ADumpFlagWithoutPathLaunchesNormally) {
    AppDelegateRig rig;
    // A flag without a path does not start the dump mode, so launch goes on as far as the status
    // menu.
    rig.process.arguments = {"--dump-ax"};
    rig.launch();
    EXPECT_TRUE(rig.delegate->statusMenu());
}

} // namespace
} // namespace kestrova
