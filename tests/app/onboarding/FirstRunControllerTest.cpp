/*
 * Tests the whole first run: the offer to move, the welcome window, the Accessibility grant, the
 * tour in Mail and the question about starting at login. The rig joins a real controller,
 * permission and card to fakes that write what they do into one journal, so a test can check order
 * across windows, engine and card. Tests act as the user would, through window callbacks, commands
 * and time on the simulated scheduler. They then compare the journal with the steps stored in the
 * defaults, which decide where a later launch goes on.
 */
#include "app/onboarding/FirstRunController.hpp"

#include "app/ports/QueueMainSchedule.hpp"
#include "core/settings/KestrovaSettings.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/process/FakeProcessRunner.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeActivation.hpp"
#include "support/app/FakeCoachCardView.hpp"
#include "support/app/FakeOnboardingWindows.hpp"
#include "support/app/RecordingAlerts.hpp"
#include "support/app/RecordingFeedbackPorts.hpp"
#include "support/app/RecordingUpdates.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using fixtures::FakeActivation;
using fixtures::FakeCoachCardView;
using fixtures::FakeOnboardingWindows;
using fixtures::Journal;
using fixtures::RecordingAlerts;
using fixtures::RecordingUpdates;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Action = AccessibilitySheetModel::Action;

// Everything but the controller is made by the member initializers, which have run by the time the
// constructor's body starts. The body can therefore use members that are declared further down.
struct OnboardingRig {
    OnboardingRig(std::vector<std::string> stored = {}, bool trusted = false) {
        ax.setTrusted(trusted);
        // With nothing to store the key stays absent, as on a first launch, instead of holding an
        // empty list.
        if (!stored.empty()) {
            PropertyList::Array names(stored.begin(), stored.end());
            defaults->setValue(std::string(OnboardingSteps::defaultsKey), PropertyList(names));
        }
        // Puts the card's lines into the same journal as the windows' and the engine's, so their
        // order can be compared.
        view->journal = &journal;
        controller = FirstRunController::make(
            permission,
            {[] { return KestrovaSettings().effectiveKeymap(); }, [this] { journal.note("engine start"); },
             [this] { journal.note("engine stop"); }},
            {defaults,
             schedule,
             scheduler.mainQueue(),
             windows,
             CoachCardPanel::make({view, schedule, std::make_shared<fixtures::RecordingAnnouncer>()}),
             {[this] { return offersMove; },
              [this](const std::function<void()>&, std::function<void()>) {
                  journal.note("move offered");
                  // False means that the app isn't about to quit for a new copy, so onboarding
                  // goes on in this process.
                  return false;
              }},
             {[this]() -> std::optional<std::string> {
                  journal.note("login registered");
                  return loginError;
              },
              [] { return false; }, [this] { journal.note("login items opened"); }},
             [this](const std::string& url) {
                 // The settings address is written as a short name; another address would show up
                 // in full and fail the comparison.
                 journal.note(url == FirstRunController::accessibilitySettingsURL ? "system settings" : url);
             },
             [this] { journal.note("open Mail"); },
             alerts,
             log,
             activation,
             updates,
             writes,
             [this] { return helpShows; },
             [this] { return keyboardElsewhere; }});
        // Gives Mail a window from the start, as the card needs a place to stand. A test for Mail
        // being away sets another snapshot before launching.
        controller->setLatestMailSnapshot({true, platform::AXRect{{0, 0}, {1000, 800}}});
    }

    // The time counts from now, so runFor(0) runs just what is already due, such as the main
    // queue's next turn.
    void runFor(double seconds) { scheduler.runUntil(scheduler.now() + seconds); }
    // Reports a finished command as the engine would. No key is pressed and nothing happens in
    // Mail.
    void press(Command command, bool succeeded = true) {
        CommandOutcome outcome;
        outcome.command = command;
        outcome.succeeded = succeeded;
        controller->heard(outcome);
    }
    // Reads the steps back from the defaults rather than asking the controller. An absent key
    // gives an empty list, and an entry that isn't text shows as "?".
    std::vector<std::string> stored() const {
        std::vector<std::string> names;
        const std::optional<PropertyList> value = defaults->value(std::string(OnboardingSteps::defaultsKey));
        if (const auto* array = value ? value->array() : nullptr) {
            for (const PropertyList& name : *array) {
                names.push_back(name.string() != nullptr ? *name.string() : "?");
            }
        }
        return names;
    }

    // Declared first and so destroyed last, since the members below keep references or pointers to
    // it.
    sim::SimScheduler scheduler;
    // The clock points at the rig's scheduler without owning it: a shared pointer built on an
    // empty owner never deletes what it points to.
    std::shared_ptr<MainSchedule> schedule = std::make_shared<QueueMainSchedule>(
        scheduler.mainQueue(), std::shared_ptr<platform::Clock>(std::shared_ptr<void>(), &scheduler));
    sim::FakeAX ax{scheduler};
    sim::FakeProcessRunner runner{scheduler};
    std::shared_ptr<AccessibilityPermission> permission = std::make_shared<AccessibilityPermission>(
        ax, runner, scheduler.mainQueue(), platform::ProcessIdentity{"org.tallowmere.Kestrova"});
    std::shared_ptr<RecordingUpdates> updates = std::make_shared<RecordingUpdates>(UpdateController::Setup{});
    std::shared_ptr<platform::InMemoryUserDefaults> defaults =
        std::make_shared<platform::InMemoryUserDefaults>();
    Journal journal;
    std::shared_ptr<FakeOnboardingWindows> windows = std::make_shared<FakeOnboardingWindows>(journal);
    std::shared_ptr<FakeCoachCardView> view = std::make_shared<FakeCoachCardView>();
    std::shared_ptr<RecordingAlerts> alerts = std::make_shared<RecordingAlerts>(journal);
    std::shared_ptr<SettingsWriteAlert> writes = std::make_shared<SettingsWriteAlert>(alerts, "");
    std::shared_ptr<platform::CapturingSystemLog> log = std::make_shared<platform::CapturingSystemLog>();
    std::shared_ptr<FakeActivation> activation = std::make_shared<FakeActivation>();
    // These flags are read through callbacks at the time of each question, so a test can change
    // them halfway.
    bool offersMove = false;
    bool helpShows = false;
    bool keyboardElsewhere = false;
    std::optional<std::string> loginError;
    // Declared last and so released first, while the journal and flags its callbacks use are still
    // there.
    std::shared_ptr<FirstRunController> controller;
};

/// What the user does, one action at a time.
using Play = std::function<void(OnboardingRig&)>;

// Launching and going on are the same call: advance looks for the first step still to be done.
const Play launch = [](OnboardingRig& rig) { rig.controller->advance(); };
const Play pressContinue = [](OnboardingRig& rig) { rig.windows->welcomeContinue(); };
Play accessibility(Action action) {
    return [action](OnboardingRig& rig) { rig.windows->accessibility(action); };
}
const Play openSettings = accessibility(Action::openSettings);
const Play notNow = accessibility(Action::notNow);
const Play resetEntry = accessibility(Action::resetEntry);
const Play next = accessibility(Action::done);
// Changes only what the system would answer. The controller learns of it from its next poll, so a
// wait has to follow before the window shows the grant.
const Play grant = [](OnboardingRig& rig) { rig.ax.setTrusted(true); };
const Play skipTour = [](OnboardingRig& rig) { rig.view->actions.skip(); };
Play wait(double seconds) {
    return [seconds](OnboardingRig& rig) { rig.runFor(seconds); };
}
Play press(Command command, bool succeeded = true) {
    return [command, succeeded](OnboardingRig& rig) { rig.press(command, succeeded); };
}
// The checkbox is set before the button is pressed, because the card reads it during the press.
Play answer(bool startAtLogin, bool installUpdates) {
    return [startAtLogin, installUpdates](OnboardingRig& rig) {
        rig.view->updatesOn = installUpdates;
        (startAtLogin ? rig.view->actions.startAtLogin : rig.view->actions.notNow)();
    };
}

struct FlowCase {
    std::string name;
    std::vector<std::string> storedBefore;
    bool trusted;
    std::vector<Play> plays;
    std::vector<std::string> journal;
    std::vector<std::string> storedAfter;
};

// Each case starts from its stored steps, plays the user's actions in order and compares the whole
// journal, so an extra or missing window fails as well as a wrong order. The stored names are
// expected in alphabetical order, not in the order the steps were finished.
TEST(FirstRunController, CarriesEachFlowThroughItsWindowsAndStoresItsSteps) {
    // What the start of the tour writes when the engine isn't running yet. Cases granted on the
    // way have an earlier "engine start" from the grant, and this one follows when the tour
    // begins.
    const std::vector<std::string> tour{"engine start", "open Mail", "card 1 of 4"};
    // Takes head by value and returns the longer copy, so the shared tour lines stay unchanged for
    // the next case.
    const auto then = [](std::vector<std::string> head, const std::vector<std::string>& tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // In the first case next, previous, archiveThenPrevious and showHelp finish cards 1 to 4, and
    // the login question comes within the next half second. In the second the decline lasts, so
    // launching again opens nothing and the step isn't stored. In the third the window is stuck by
    // 16 s; resetting the entry clears that and opens the settings again, and the grant follows at
    // 20 s. In the fourth neither a command the card didn't ask for nor a failed one moves the
    // tour on.
    const std::vector<FlowCase> cases{
        {"from nothing stored to a finished tour",
         {},
         false,
         {launch, pressContinue, openSettings, wait(3), grant, wait(1), next, press(Command::next),
          press(Command::previous), press(Command::archiveThenPrevious), press(Command::showHelp), wait(0.5),
          answer(true, true)},
         then({"welcome shown", "welcome closed", "accessibility shown off Next", "system settings",
               "accessibility waiting", "accessibility top left 960 855", "engine start", "accessibility on",
               "accessibility forward", "accessibility closed"},
              then(tour, {"card 2 of 4", "card 3 of 4", "card 4 of 4", "card hidden", "card login",
                          "login registered", "card hidden"})),
         {"accessibility", "loginItem", "tour", "welcome"}},
        {"the grant declined: onboarding rests",
         {"welcome"},
         false,
         {launch, notNow, launch, wait(5)},
         {"accessibility shown off Next", "accessibility closed"},
         {"welcome"}},
        {"the grant after 20 s, with the reset hint on the way",
         {"welcome"},
         false,
         {launch, openSettings, wait(15), wait(1), resetEntry, wait(4), grant, wait(1), next},
         then({"accessibility shown off Next", "system settings", "accessibility waiting",
               "accessibility top left 960 855", "accessibility stuck", "accessibility fitted",
               "accessibility not stuck", "accessibility fitted", "system settings", "engine start",
               "accessibility on", "accessibility forward", "accessibility closed"},
              tour),
         {"accessibility", "welcome"}},
        {"the tour skipped, then Not Now",
         {"welcome"},
         true,
         {launch, press(Command::archive), press(Command::next, false), skipTour, answer(false, true)},
         then(tour, {"card hidden", "card login", "card hidden"}),
         {"accessibility", "loginItem", "tour", "welcome"}},
    };
    for (const FlowCase& test : cases) {
        // A fresh rig for each case, so no stored step, journal line or scheduled work carries
        // over.
        OnboardingRig rig(test.storedBefore, test.trusted);
        for (const Play& play : test.plays) {
            play(rig);
        }
        EXPECT_EQ(rig.journal.lines, test.journal) << test.name;
        EXPECT_EQ(rig.stored(), test.storedAfter) << test.name;
    }
}

TEST(FirstRunController, TellsWhenTheLoginItemFailsAndStillFinishes) {
    // With the first three steps stored and the grant given, launching goes straight to the login
    // question.
    OnboardingRig rig({"welcome", "accessibility", "tour"}, true);
    rig.loginError = "Operation not permitted";
    // A yes to the warning opens the system's login items; the failure itself doesn't stop the
    // flow, and the card still goes away at the end.
    rig.alerts->answer = true;
    launch(rig);
    answer(true, false)(rig);

    EXPECT_THAT(rig.journal.take(),
                ElementsAre("card login", "login registered",
                            "alerts.runWarning Kestrova couldn't be set to start at login",
                            "login items opened", "card hidden"));
    EXPECT_THAT(rig.activation->calls, ElementsAre("activateSelf"));
    EXPECT_EQ(rig.alerts->shown.at(0).informativeText,
              "You can add Kestrova in System Settings > General > Login Items. (Operation not permitted)");
    EXPECT_THAT(rig.log->lines(),
                ElementsAre("Kestrova: could not register the login item: Operation not permitted"));
    EXPECT_TRUE(rig.controller->isFinished());
    EXPECT_FALSE(rig.updates->downloadsAutomatically);
}

TEST(FirstRunController, TellsWhenTheUpdatesAnswerCannotBeSavedAndStillFinishes) {
    OnboardingRig rig({"welcome", "accessibility", "tour"}, true);
    // The updates setting refuses the write, so the user is told and the setting stays off. The
    // question still counts as answered; otherwise the card would stay up.
    rig.updates->refusesWrites = true;
    launch(rig);
    answer(false, true)(rig);

    EXPECT_THAT(
        rig.journal.take(),
        ElementsAre("card login", "alerts.runNotice Kestrova couldn’t save this setting", "card hidden"));
    EXPECT_THAT(rig.alerts->notices, ElementsAre(rig.writes->notice()));
    EXPECT_FALSE(rig.updates->automaticallyDownloadsUpdates());
    EXPECT_TRUE(rig.controller->isFinished());
}

TEST(FirstRunController, OffersTheMoveOnceWhateverTheAnswer) {
    OnboardingRig rig;
    rig.offersMove = true;
    launch(rig);
    EXPECT_THAT(rig.journal.take(), ElementsAre("move offered", "welcome shown"));
    // The rig's callback turned the move down, yet the step is stored, so a later launch won't ask
    // again. The welcome window isn't stored yet, as it is still open.
    EXPECT_THAT(rig.stored(), ElementsAre("moveToApplications"));
}

TEST(FirstRunController, ShowsOneAccessibilityWindowAndClearsTheDeclineOnEachRequest) {
    // With every step stored, the window's button reads Done instead of Next, and the second
    // request brings the open window forward rather than making another.
    OnboardingRig rig({"welcome", "accessibility", "tour", "loginItem"});
    rig.controller->setAccessibilityDeclined(true);
    rig.controller->showAccessibilitySheet();
    rig.controller->showAccessibilitySheet();
    EXPECT_FALSE(rig.controller->accessibilityDeclined());
    EXPECT_THAT(rig.journal.take(), ElementsAre("accessibility shown off Done", "accessibility forward"));

    grant(rig);
    // Time for one poll, which finds the grant, starts the engine and brings the window forward.
    rig.runFor(1);
    EXPECT_THAT(rig.journal.take(), ElementsAre("engine start", "accessibility on", "accessibility forward"));
    rig.runFor(5);
    EXPECT_THAT(rig.journal.take(), IsEmpty()) << "the poll stopped with the grant";
    next(rig);
    EXPECT_THAT(rig.journal.take(), ElementsAre("accessibility closed")) << "finished: Done only closes";
}

TEST(FirstRunController, MovesOnLaterAfterACloseByTheUser) {
    OnboardingRig welcome;
    launch(welcome);
    welcome.journal.take();
    // Closing the window by its own button counts as having seen the welcome, and is stored at
    // once.
    welcome.windows->welcomeClosed();
    EXPECT_THAT(welcome.stored(), ElementsAre("welcome"));
    EXPECT_THAT(welcome.journal.take(), IsEmpty()) << "the next step waits for the main queue's next turn";
    welcome.runFor(0);
    EXPECT_THAT(welcome.journal.take(), ElementsAre("accessibility shown off Next"));

    // Has the same effect as Not Now: with the grant missing, onboarding rests and asks no more by
    // itself.
    welcome.windows->accessibilityClosed();
    welcome.runFor(3);
    EXPECT_TRUE(welcome.controller->accessibilityDeclined()) << "closed while untrusted: declined";
    EXPECT_FALSE(welcome.controller->isAccessibilityWindowOpen());
    EXPECT_THAT(welcome.journal.take(), IsEmpty());

    // With the grant given, closing the window counts as finishing the step, and the tour starts
    // in the main queue's next turn.
    OnboardingRig trusted({"welcome"}, true);
    trusted.controller->showAccessibilitySheet();
    trusted.windows->accessibilityClosed();
    trusted.runFor(0);
    EXPECT_THAT(trusted.journal.take(),
                ElementsAre("accessibility shown on Next", "engine start", "open Mail", "card 1 of 4"));
}

TEST(FirstRunController, StepsAsideWhileTheHelpOverlayShows) {
    OnboardingRig rig({"welcome"}, true);
    launch(rig);
    // Finishes the first three cards, so the one left asks for the help key.
    for (const Command command : {Command::next, Command::previous, Command::archive}) {
        press(command)(rig);
    }
    // The tour's last key shows the help overlay, over the corner where the card stands.
    rig.helpShows = true;
    rig.controller->placeCard();
    press(Command::showHelp)(rig);
    rig.runFor(0.5);
    // Asked to show directly, the card must also give way to the help, not just when placeCard
    // decides.
    rig.controller->showCoachCard({{0, 0}, {1000, 800}});
    EXPECT_FALSE(rig.view->visible) << "the login question waits while the help shows";

    rig.helpShows = false;
    rig.controller->placeCard();
    EXPECT_TRUE(rig.view->visible);
    ASSERT_TRUE(rig.view->built);
    // The flow moved on to the question while the card was hidden; placeCard then shows the
    // current content, not the last card seen.
    EXPECT_TRUE(std::holds_alternative<CoachContent::LoginQuestion>(rig.view->built->value));
}

TEST(FirstRunController, StepsAsideWhileAnotherWindowHasTheKeyboard) {
    OnboardingRig rig({"welcome"}, true);
    launch(rig);
    press(Command::next)(rig);
    ASSERT_TRUE(rig.view->visible);
    // Drops the launch and the first cards, so the check at the end covers just the hiding and the
    // return.
    rig.journal.take();

    rig.keyboardElsewhere = true;
    rig.controller->placeCard();
    rig.controller->showCoachCard({{0, 0}, {1000, 800}});
    EXPECT_FALSE(rig.view->visible) << "Mail's window moving brings no card over the window typed in";

    rig.keyboardElsewhere = false;
    rig.controller->placeCard();
    EXPECT_TRUE(rig.view->visible);
    // One line comes from placeCard and one from showCoachCard, both refused. The return adds
    // none, because the card still has its content and isn't built again.
    EXPECT_THAT(rig.journal.take(), ElementsAre("card hidden", "card hidden")) << "back as it was left";
}

TEST(FirstRunController, KeepsTheTourPositionWhileMailIsAway) {
    OnboardingRig rig({"welcome"}, true);
    // Replaces the rig's snapshot before launching, so the tour begins with no window of Mail to
    // stand beside.
    rig.controller->setLatestMailSnapshot({false, std::nullopt});
    launch(rig);
    // The command counts although no card is visible, so the tour is at card 2 when Mail comes
    // back and card 1 is never built.
    press(Command::next)(rig);
    EXPECT_THAT(rig.journal.take(), ElementsAre("engine start", "open Mail", "card hidden", "card hidden"));
    ASSERT_TRUE(rig.controller->hasCoachContent());
    rig.controller->showCoachCard({{0, 0}, {1000, 800}});
    EXPECT_THAT(rig.journal.take(), ElementsAre("card 2 of 4"));

    // The first skip ends the tour and brings up the login question; the second press finds no
    // tour to skip and must not answer the question.
    skipTour(rig);
    rig.journal.take();
    skipTour(rig);
    EXPECT_THAT(rig.journal.take(), IsEmpty()) << "Skip tour does nothing once the card asks about login";
}

} // namespace
} // namespace kestrova
