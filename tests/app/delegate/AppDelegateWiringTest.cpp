/*
 * Checks what the delegate passes on between the objects it makes at launch, and how it answers
 * terminate, reopen and open. Most tests launch a rig, fire the callbacks handed to its recording
 * members, then read the journal, where the order of entries counts too. Taking the journal also
 * empties it, so a take right after launch leaves only what the test itself causes. The live tap
 * count tells whether the engine runs: 1 while started, 0 once stopped.
 */
#include "app/delegate/AppDelegate.hpp"
#include "support/app/AppDelegateRig.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::AppDelegateRig;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

TEST(AppDelegateTerminate, FlushesSnippetsThenStopsTheEngineOnlyWhenTrustedAndLaunched) {
    AppDelegateRig trusted;
    trusted.launch();
    trusted.journal.take();
    trusted.delegate->applicationWillTerminate();
    EXPECT_THAT(trusted.journal.take(), ElementsAre("snippets.flushUploads"));
    EXPECT_EQ(trusted.events.liveTapCount(), 0U) << "stopped";

    AppDelegateRig untrusted;
    untrusted.launch();
    // Trust is lost only after launch, so there is an engine; terminating still flushes the
    // snippets but leaves the tap in place.
    untrusted.fake.setTrusted(false);
    untrusted.journal.take();
    untrusted.delegate->applicationWillTerminate();
    EXPECT_THAT(untrusted.journal.take(), ElementsAre("snippets.flushUploads"));
    EXPECT_EQ(untrusted.events.liveTapCount(), 1U) << "not stopped";

    AppDelegateRig handedOver;
    // Launching with this process and application list leaves the delegate without an engine, and
    // terminating has to cope with that while still flushing the snippets.
    handedOver.process.pid = 600;
    handedOver.runningApplications->applications.push_back(
        {600, AppDelegateRig::bundleIdentifier, "", false});
    handedOver.launch();
    handedOver.journal.take();
    handedOver.delegate->applicationWillTerminate();
    EXPECT_THAT(handedOver.journal.take(), ElementsAre("snippets.flushUploads"));
    EXPECT_FALSE(handedOver.delegate->hasEngine());
}

TEST(AppDelegateReopen, ShowsTheSettingsWindowOnceItExists) {
    AppDelegateRig rig;
    // make() stops short of applicationDidFinishLaunching, so there is no settings window yet and
    // a reopen shows nothing. The answer is false before and after.
    rig.make();
    rig.journal.take();
    EXPECT_FALSE(rig.delegate->applicationShouldHandleReopen(false));
    EXPECT_THAT(rig.journal.take(), IsEmpty());

    rig.delegate->applicationDidFinishLaunching();
    rig.journal.take();
    EXPECT_FALSE(rig.delegate->applicationShouldHandleReopen(false));
    EXPECT_THAT(rig.journal.take(), ElementsAre("settingsWindow.show"));
}

TEST(AppDelegateOpen, OpensTheMessagesOfTheLinksWithTheMessageLinksMadeOnFirstUse) {
    AppDelegateRig rig;
    rig.launch();
    rig.journal.take();
    // The web link is passed over, and the message id goes on still percent-encoded. The journal
    // has messageLinks made once for two calls of open(), so the second call reuses it.
    rig.delegate->open({"kestrova://message/%3Ca%40b%3E", "https://example.com"});
    rig.delegate->open({"kestrova://message/%3Cc%40d%3E"});
    EXPECT_THAT(rig.journal.take(),
                ElementsAre("make feedback", "make messageLinks",
                            "open message:%3Ca%40b%3E with /System/Applications/Mail.app",
                            "open message:%3Cc%40d%3E with /System/Applications/Mail.app"));
}

TEST(AppDelegateCallbacks, AnUpdateRelaunchStopsAndRestartsTheEngine) {
    AppDelegateRig rig;
    rig.launch();
    rig.updates->setup.willRelaunch();
    EXPECT_EQ(rig.events.liveTapCount(), 0U);
    rig.updates->setup.relaunchAbandoned();
    EXPECT_EQ(rig.events.liveTapCount(), 1U);
    rig.onboarding->setup.stopEngine();
    EXPECT_EQ(rig.events.liveTapCount(), 0U);
    rig.onboarding->setup.startEngine();
    EXPECT_EQ(rig.events.liveTapCount(), 1U);

    // The rig still holds the recording members and their callbacks after the delegate is
    // destroyed, so these must do nothing without it. The tap from startEngine is still counted
    // here; willRelaunch would have brought it to 0 had it reached the engine.
    rig.delegate.reset();
    rig.updates->setup.willRelaunch();
    rig.problems->setup.accessibilityRegained();
    EXPECT_EQ(rig.events.liveTapCount(), 1U) << "nothing happens once the delegate is gone";
}

// The engine starts in every row, but onboarding resumes only if it was declined, its
// accessibility window is closed and it is unfinished. Each of the last three rows breaks one of
// these conditions.
TEST(AppDelegateCallbacks, RegainedAccessStartsTheEngineAndResumesADeclinedOnboarding) {
    static const struct {
        bool declined;
        bool windowOpen;
        bool finished;
        std::vector<std::string> journal;
    } cases[] = {
        {true, false, false, {"onboarding.notDeclined", "onboarding.advance"}},
        {false, false, false, {}},
        {true, true, false, {}},
        {true, false, true, {}},
    };
    for (const auto& test : cases) {
        AppDelegateRig rig;
        rig.fake.setTrusted(false);
        rig.onboardingFinished = test.finished;
        rig.launch();
        rig.onboarding->declined = test.declined;
        rig.onboarding->accessibilityWindowOpen = test.windowOpen;
        rig.fake.setTrusted(true);
        rig.journal.take();

        rig.problems->setup.accessibilityRegained();
        EXPECT_EQ(rig.journal.take(), test.journal);
        EXPECT_EQ(rig.events.liveTapCount(), 1U);
    }
}

// The card shows in the one row that has coach content, Mail frontmost and a frame; lacking any of
// them hides it. Either way onboarding gets the snapshot before the card changes, and the problems
// are updated last.
TEST(AppDelegateCallbacks, MailSnapshotsMoveTheCoachCardThenUpdateTheProblems) {
    const platform::AXRect frame{{10, 20}, {800, 600}};
    static const struct {
        bool coachContent;
        bool frontmost;
        bool hasFrame;
        const char* card;
    } cases[] = {
        {true, true, true, "onboarding.showCoachCard"},
        {false, true, true, "onboarding.hideCoachCard"},
        {true, false, false, "onboarding.hideCoachCard"},
        {true, true, false, "onboarding.hideCoachCard"},
    };
    for (const auto& test : cases) {
        AppDelegateRig rig;
        rig.launch();
        rig.onboarding->coachContent = test.coachContent;
        rig.journal.take();
        const MailSnapshot snapshot{test.frontmost, test.hasFrame ? std::optional(frame) : std::nullopt};
        rig.mailWatcher->onChange(snapshot);
        EXPECT_THAT(rig.journal.take(), ElementsAre("onboarding.snapshot", test.card, "problems.update"));
        EXPECT_EQ(rig.onboarding->latest, snapshot);
    }
}

TEST(AppDelegateCallbacks, TheirTargetsAreTheObjectsLaunchMade) {
    AppDelegateRig rig;
    rig.launch();
    rig.journal.take();
    rig.snippets->held.library.snippets.push_back(Snippet{});
    rig.sync->statusChanged(SyncStatus{SyncStatus::Synced{}});
    rig.pickers->paletteOpenSettings();
    rig.pickers->snippetsOpenSettings();
    rig.statusMenu->setup.openSettings(SettingsPaneID::keymap);
    rig.statusMenu->setup.grantAccessibility();
    rig.models->actions.grantAccessibility();
    rig.models->actions.createDiagnosticsReport();
    rig.problems->setup.openAccessibilitySheet();
    // statusChanged accounts for the first two entries, as the model gets the snippet library
    // along with the status. createDiagnosticsReport leaves no entry, so it is checked separately
    // below.
    EXPECT_THAT(rig.journal.take(),
                ElementsAre("model.syncStatus", "model.snippets.library", "settingsWindow.show",
                            "settingsWindow.show snippets", "settingsWindow.show a pane",
                            "onboarding.showAccessibilitySheet", "onboarding.showAccessibilitySheet",
                            "onboarding.showAccessibilitySheet"));
    EXPECT_TRUE(rig.reports->isGathering());
    // Gathering finishes on the scheduler, so the report window appears only after the pending
    // work has run.
    rig.scheduler.runUntilIdle();
    EXPECT_EQ(rig.reportWindow->shown.size(), 1U);

    rig.onboarding->finished = false;
    EXPECT_FALSE(rig.problems->setup.onboardingFinished()) << "read at the time of the call";
}

TEST(AppDelegateCallbacks, ThePickersOpenWithTheKeymapAndSnippetsOfTheMoment) {
    AppDelegateRig rig;
    rig.launch();
    // All of this changes after launch, so a setup captured at launch would still hold the old
    // keymap and no snippets; the callbacks have to build theirs when called.
    rig.changeSettings([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
    rig.snippets->held.library.snippets.push_back(Snippet{});
    rig.snippets->recent = {"s1"};

    EXPECT_EQ(rig.pickers->paletteSetup().keymap.base(), BaseKeymap::superhuman);
    const Pickers::SnippetSetup setup = rig.pickers->snippetSetup();
    EXPECT_EQ(setup.library.snippets.size(), 1U);
    EXPECT_THAT(setup.recent, ElementsAre("s1"));
    EXPECT_EQ(setup.keymap.base(), BaseKeymap::superhuman);
    EXPECT_EQ(rig.onboarding->setup.keymap().base(), BaseKeymap::superhuman);
}

} // namespace
} // namespace kestrova
