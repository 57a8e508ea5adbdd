/*
 * Drives a panel session through scripted openings on a virtual clock and checks the calls it
 * leaves on a fake panel window and a fake activation. An opening starts with begin, comes up
 * through takeFocus and reveal, and ends in one completion, whether by finish, Escape, loss of the
 * keyboard or Mail quitting. Three delays shape the expected lists: 0.12 s before a loading panel
 * is shown, 0.2 s of waiting for the keyboard, and 0.08 s between closing and handing the keyboard
 * back. The later tests cover refused requests, observers, placement and the calling thread.
 */
#include "app/panels/KeyPanelSession.hpp"

#include "app/ports/QueueMainSchedule.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeActivation.hpp"
#include "support/app/FakeKeyPanelWindow.hpp"
#include "support/app/FakeScreens.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using fixtures::FakeActivation;
using fixtures::FakeKeyPanelWindow;
using fixtures::FakeScreens;
using State = KeyPanelSession::State;

// This is the 42 in the expected "activate 42" and "yield 42".
constexpr std::int32_t mailPid = 42;
constexpr std::int32_t otherPid = 77;

/// A session over a recording panel, with Mail running, on the virtual clock; `log` gets each
/// opening's begin and its completion ("A begins", "B refused", "A nothing", "A pick").
struct KeyPanelRig {
    // Later members are built from earlier ones: the schedule needs the scheduler, and make reads
    // schedule, activation and screens, so session has to follow all of these.
    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<QueueMainSchedule> schedule =
        std::make_shared<QueueMainSchedule>(scheduler->mainQueue(), scheduler);
    std::shared_ptr<FakeActivation> activation = std::make_shared<FakeActivation>();
    std::shared_ptr<FakeScreens> screens = std::make_shared<FakeScreens>();
    std::shared_ptr<FakeKeyPanelWindow> panel = std::make_shared<FakeKeyPanelWindow>();
    std::shared_ptr<KeyPanelSession> session = make(panel);
    /// Another picker's session, for the tests that open one.
    std::shared_ptr<KeyPanelSession> other;
    std::vector<std::string> log;
    AbsoluteTime start = scheduler->now();

    // Launching does not put Mail in front; a case that needs Mail in front, or us active, says so
    // in a step.
    KeyPanelRig() { activation->launch(mailPid); }

    // Sessions made here share the schedule, activation and screens, but each has the window
    // passed in.
    std::shared_ptr<KeyPanelSession> make(std::shared_ptr<FakeKeyPanelWindow> window) {
        return KeyPanelSession::make(std::move(window), {schedule, activation, screens});
    }
    void begin(KeyPanelSession& on, const std::string& name) {
        // The completion can run inside begin, while the line for begin's own answer is written
        // after it returns. A refused request therefore logs "B nothing" before "B refused", and a
        // request that ends an old opening logs "A nothing" before "B begins".
        const bool began = on.begin(mailPid, std::nullopt, [this, name](std::optional<Pick> pick) {
            log.push_back(name + (pick ? " pick" : " nothing"));
        });
        log.push_back(name + (began ? " begins" : " refused"));
    }
    void runUntil(double seconds) { scheduler->runUntil(start + seconds); }
};

// One scripted action and its time in seconds from the rig's start. Times within a case must not
// go down: an earlier time would not turn the clock back, the step would just run at the current
// moment.
struct Step {
    double at;
    std::function<void(KeyPanelRig&)> act;
};

// Holds the name by value, because the step runs after this call has returned.
Step begin(double at, std::string name = "A") {
    return {at, [name](KeyPanelRig& rig) { rig.begin(*rig.session, name); }};
}
Step takeFocus(double at) {
    return {at, [](KeyPanelRig& rig) { rig.session->takeFocus(); }};
}
Step reveal(double at) {
    return {at, [](KeyPanelRig& rig) { rig.session->reveal(); }};
}
Step finish(double at, bool withPick, bool handBack) {
    return {at, [=](KeyPanelRig& rig) {
                // Which command is picked does not matter; the log only tells a pick from none.
                rig.session->finish(withPick ? std::optional(Pick::command(Command::archive)) : std::nullopt,
                                    handBack);
            }};
}
Step escape(double at) {
    // Goes through the panel and not the session, so these cases also cover the way from the
    // panel's cancel to the session's close.
    return {at, [](KeyPanelRig& rig) { rig.panel->onCancel(); }};
}
// For changes to the fakes themselves, or for a check at a given moment such as the one at 0.579.
Step set(double at, std::function<void(KeyPanelRig&)> act) {
    return {at, std::move(act)};
}

// Who is in front decides the hand-back. Mail in front is asked by a plain activate. With us
// active the request goes out as activateFromSelf, preceded by a yield if the session had called
// activateSelf; if Mail refuses it, the plain activate follows. With another application in front,
// or after a finish without hand-back, Mail is not asked at all.
TEST(KeyPanelSession, EndsEachOpeningOnceAndHandsTheKeyboardBackOnlyWhileItIsStillOurs) {
    const auto weFront = [](KeyPanelRig& rig) { rig.activation->active = true; };
    const auto mailFront = [](KeyPanelRig& rig) { rig.activation->frontmost = mailPid; };
    // With this set takeFocus does not get the keyboard, so the session calls activateSelf and
    // tries again; that is the second "front", "field" in those rows.
    const auto cannotTakeKey = [](KeyPanelRig& rig) { rig.panel->canBecomeKey = false; };
    // Comes right after takeFocus at the same time, so the first attempt has failed and a later
    // one succeeds. The panel is then still open at 0.5, past the 0.2 s limit, and can give its
    // pick.
    const auto activationHelps = [](KeyPanelRig& rig) { rig.panel->canBecomeKey = true; };
    // Clears the flag before telling the session, which closes only if the panel is still without
    // the keyboard in a later turn. The row that sets the flag back, also at 0.5, therefore stays
    // shown.
    const auto loseKey = [](KeyPanelRig& rig) {
        rig.panel->key = false;
        rig.session->windowDidResignKey();
    };

    // The lists hold the calls in order, so a late or doubled one fails its row. A loading panel
    // gets "alpha 0" first and "alpha 1" at 0.12 s; one revealed before takeFocus has no "alpha
    // 0". When A ends at 0.05 and B begins at 0.1, the only "alpha 1" is B's, due at 0.1 + 0.12 =
    // 0.22 s, and A's at 0.12 s must not come.
    static const struct {
        const char* name;
        std::vector<Step> steps;
        State state;
        std::vector<std::string> panel;
        std::vector<std::string> log;
        std::vector<std::string> activation;
        // No row sets this to true: closing must clear the mark that the session activated us,
        // with or without a hand-back.
        bool activatedSelf = false;
    } cases[] = {
        {"a loading picker is transparent for 0.12 s, then shows its loading state",
         {begin(0), takeFocus(0)},
         State::loading,
         {"alpha 0", "front", "field", "alpha 1", "shadow", "shadow", "shadow", "shadow"},
         {"A begins"},
         {}},
        {"a picker ready before it takes the keyboard is never transparent",
         {begin(0), reveal(0), takeFocus(0)},
         State::shown,
         {"alpha 1", "shadow", "alpha 1", "front", "field", "shadow", "shadow", "shadow"},
         {"A begins"},
         {}},
        {"a second request is answered with nothing at once; the running opening goes on",
         {begin(0), takeFocus(0), reveal(0.1), begin(0.35, "B"), escape(0.4)},
         State::idle,
         {"alpha 0", "front", "field", "alpha 1", "shadow", "shadow", "shadow", "shadow", "front", "field",
          "out"},
         {"A begins", "B nothing", "B refused", "A nothing"},
         {}},
        {"a pick and a late close call the completion once",
         {begin(0), reveal(0), finish(0.1, true, true), finish(0.1, false, true), escape(0.2)},
         State::idle,
         {"alpha 1", "shadow", "shadow", "shadow", "out", "shadow"},
         {"A begins", "A pick"},
         {}},
        {"Escape gives Mail in front the keyboard 0.08 s later",
         {set(0, mailFront), begin(0), reveal(0), takeFocus(0), escape(0.5),
          set(0.579, [](KeyPanelRig& rig) { EXPECT_TRUE(rig.activation->calls.empty()) << "too early"; })},
         State::idle,
         {"alpha 1", "shadow", "alpha 1", "front", "field", "shadow", "shadow", "shadow", "out"},
         {"A begins", "A nothing"},
         {"activate 42"}},
        {"a panel that cannot take the keyboard activates us, then gives up after 0.2 s",
         {set(0, weFront), set(0, cannotTakeKey), begin(0), takeFocus(0)},
         State::idle,
         {"alpha 0", "front", "field", "front", "field", "alpha 1", "shadow", "shadow", "shadow", "out",
          "shadow"},
         {"A begins", "A nothing"},
         {"activateSelf", "yield 42", "activateFromSelf 42"}},
        {"when activating helps the panel stays, and the close yields to Mail first",
         {set(0, weFront), set(0, cannotTakeKey), begin(0), reveal(0), takeFocus(0), set(0, activationHelps),
          finish(0.5, true, true)},
         State::idle,
         {"alpha 1", "shadow", "alpha 1", "front", "field", "shadow", "front", "field", "shadow", "shadow",
          "out"},
         {"A begins", "A pick"},
         {"activateSelf", "yield 42", "activateFromSelf 42"}},
        {"a close without hand-back leaves Mail alone and forgets the activation",
         {set(0, weFront), set(0, cannotTakeKey), begin(0), reveal(0), takeFocus(0), set(0, activationHelps),
          finish(0.5, true, false)},
         State::idle,
         {"alpha 1", "shadow", "alpha 1", "front", "field", "shadow", "front", "field", "shadow", "shadow",
          "out without handing back"},
         {"A begins", "A pick"},
         {"activateSelf"}},
        {"losing and regaining the keyboard within one turn keeps the panel",
         {begin(0), reveal(0), takeFocus(0), set(0.5, loseKey),
          set(0.5, [](KeyPanelRig& rig) { rig.panel->key = true; })},
         State::shown,
         {"alpha 1", "shadow", "alpha 1", "front", "field", "shadow", "shadow", "shadow"},
         {"A begins"},
         {}},
        {"a click into another application closes and leaves it in front",
         {set(0, [](KeyPanelRig& rig) { rig.activation->launch(otherPid, true); }), begin(0), reveal(0),
          takeFocus(0), set(0.5, loseKey)},
         State::idle,
         {"alpha 1", "shadow", "alpha 1", "front", "field", "shadow", "shadow", "shadow", "out"},
         {"A begins", "A nothing"},
         {}},
        {"the desktop hiding the panel, as on a click elsewhere, closes as Escape does",
         {set(0, mailFront), begin(0), reveal(0), takeFocus(0),
          set(0.5, [](KeyPanelRig& rig) { rig.panel->hide(); })},
         State::idle,
         {"alpha 1", "shadow", "alpha 1", "front", "field", "shadow", "shadow", "shadow", "out"},
         {"A begins", "A nothing"},
         {"activate 42"}},
        {"a request after the panel went without a word ends the old opening and begins anew",
         {begin(0), reveal(0), takeFocus(0), set(0.5, [](KeyPanelRig& rig) { rig.panel->visible = false; }),
          begin(0.6, "B")},
         State::loading,
         {"alpha 1", "shadow", "alpha 1", "front", "field", "shadow", "shadow", "shadow",
          "out without handing back"},
         {"A begins", "A nothing", "B begins"},
         {}},
        {"a request before the panel was first put up is refused",
         {begin(0), begin(0, "B")},
         State::loading,
         {"front", "field"},
         {"A begins", "B nothing", "B refused"},
         {}},
        {"Mail quitting closes and the hand-back finds it gone",
         {set(0, mailFront), begin(0), reveal(0), takeFocus(0),
          set(0.5, [](KeyPanelRig& rig) { rig.activation->terminate(mailPid); })},
         State::idle,
         {"alpha 1", "shadow", "alpha 1", "front", "field", "shadow", "shadow", "shadow", "out"},
         {"A begins", "A nothing"},
         {}},
        {"Mail refusing a request on our behalf is asked plainly",
         {set(0, weFront), set(0, [](KeyPanelRig& rig) { rig.activation->activateFromSelfSucceeds = false; }),
          begin(0), reveal(0), escape(0.5)},
         State::idle,
         {"alpha 1", "shadow", "shadow", "shadow", "shadow", "out"},
         {"A begins", "A nothing"},
         {"activateFromSelf 42", "activate 42"}},
        {"another picker opening within 0.08 s cancels the hand-back",
         {set(0, mailFront), begin(0), reveal(0), escape(0.5),
          set(0.55,
              [](KeyPanelRig& rig) {
                  // The hand-back is due at 0.5 + 0.08 = 0.58 s and this opening begins at 0.55.
                  // It belongs to a different session, yet it must stop the first one's hand-back,
                  // so "activate 42" is absent although Mail was in front.
                  rig.other = rig.make(std::make_shared<FakeKeyPanelWindow>());
                  rig.begin(*rig.other, "C");
              })},
         State::idle,
         {"alpha 1", "shadow", "shadow", "shadow", "shadow", "out"},
         {"A begins", "A nothing", "C begins"},
         {}},
        {"an opening that ends within 0.12 s leaves no reveal behind",
         {begin(0), takeFocus(0), finish(0.05, false, false)},
         State::idle,
         {"alpha 0", "front", "field", "out without handing back"},
         {"A begins", "A nothing"},
         {}},
        {"a newer opening makes the older one's reveal stale",
         {begin(0), takeFocus(0), finish(0.05, false, false), begin(0.1, "B"), takeFocus(0.1)},
         State::loading,
         {"alpha 0", "front", "field", "out without handing back", "alpha 0", "front", "field", "alpha 1",
          "shadow", "shadow", "shadow", "shadow"},
         {"A begins", "A nothing", "B begins"},
         {}},
    };
    for (const auto& c : cases) {
        KeyPanelRig rig;
        double now = 0;
        for (const Step& step : c.steps) {
            // Steps at one time run in one turn; the main queue's work waits until time moves on.
            if (step.at > now) {
                rig.runUntil(now = step.at);
            }
            step.act(rig);
        }
        // The last step of any row is at 0.6 at the latest, so this outlasts the 0.08, 0.12 and
        // 0.2 s delays, and work left over from a closed opening would still show up in the lists.
        rig.runUntil(2);
        EXPECT_EQ(rig.session->state(), c.state) << c.name;
        EXPECT_EQ(rig.panel->calls, c.panel) << c.name << ": " << fmt::format("{}", rig.panel->calls);
        EXPECT_EQ(rig.log, c.log) << c.name;
        EXPECT_EQ(rig.activation->calls, c.activation) << c.name;
        EXPECT_EQ(rig.session->activatedSelf(), c.activatedSelf) << c.name;
    }
}

// The refused request names another process and no frame, and neither may replace what the first
// one gave.
TEST(KeyPanelSession, ARefusedBeginKeepsTheRunningOpening) {
    KeyPanelRig rig;
    const platform::AXRect frame{{100, 100}, {800, 600}};
    ASSERT_TRUE(rig.session->begin(mailPid, frame, [](std::optional<Pick>) {}));
    const std::uint64_t gen = rig.session->gen();

    EXPECT_FALSE(rig.session->begin(otherPid, std::nullopt, [](std::optional<Pick>) {}));
    EXPECT_EQ(rig.session->gen(), gen);
    // Read from the class and not the session: a refused request must not use up a number there
    // either.
    EXPECT_EQ(KeyPanelSession::generation(), gen);
    EXPECT_EQ(rig.session->mailPid(), mailPid);
    rig.screens->all = {fixtures::screenAt(0, 0, 1440, 900)};
    // The frame spans 100 to 900 across, with its middle at 500, so a width of 400 puts the left
    // edge at 500 - 200 = 300. Centred on the 1440-wide screen instead, it would lie at 520.
    rig.session->position(400, 200, 200);
    // The shadow is refreshed once the frame has been set, so it comes last.
    EXPECT_EQ(rig.panel->calls.back(), "shadow");
    EXPECT_NE(std::find(rig.panel->calls.begin(), rig.panel->calls.end(), "frame 300 300 400 200"),
              rig.panel->calls.end())
        << "still placed over the first opening's frame";
}

TEST(KeyPanelSession, WatchesMailsTerminationOnlyWhileAnOpeningRuns) {
    KeyPanelRig rig;
    rig.begin(*rig.session, "A");
    EXPECT_EQ(rig.activation->observerCount(), 1U);
    rig.activation->terminate(otherPid);
    EXPECT_EQ(rig.session->state(), State::loading) << "another application quitting changes nothing";
    rig.session->finish(std::nullopt, false);
    EXPECT_EQ(rig.activation->observerCount(), 0U);

    // The same session can begin again after a finish. This opening is left running, so that the
    // session goes away in the middle of it.
    rig.begin(*rig.session, "B");
    rig.session.reset();
    EXPECT_EQ(rig.activation->observerCount(), 0U) << "a session that goes stops watching";
    // Lets work that is still queued run with the session already gone.
    rig.runUntil(2);
}

// With no frame from begin, no screens and no main index there is nothing to place against, and
// not even a shadow refresh may reach the panel.
TEST(KeyPanelSession, PositionLeavesThePanelWhereItIsWithoutAnyScreenOrFrame) {
    KeyPanelRig rig;
    rig.screens->all.clear();
    rig.screens->mainIndex.reset();
    rig.begin(*rig.session, "A");
    rig.session->position(560, 300, 400);
    EXPECT_TRUE(rig.panel->calls.empty());
}

TEST(KeyPanelSession, RefreshesNoShadowOnAWindowWithout) {
    KeyPanelRig rig;
    rig.panel->shadow = false;
    rig.screens->all = {fixtures::screenAt(0, 0, 1440, 900)};
    rig.begin(*rig.session, "A");
    rig.session->position(560, 300, 400);
    rig.runUntil(1);
    // The left edge is (1440 - 560) / 2 = 440. The 350 fits the screen's middle, 450, plus half of
    // the third argument, 200, less the height of 300. This must be the only call, also after a
    // second has passed, since the window has no shadow to refresh.
    EXPECT_EQ(rig.panel->calls, (std::vector<std::string>{"frame 440 350 560 300"}));
}

// The rig is built inside the statement, so it is made and used in the child process that
// EXPECT_DEATH starts. The begin is queued on a serial queue and runs during runUntilIdle, while
// the rig it refers to still exists. The expected text is matched against the child's error
// output. GoogleTest runs suites whose names end in DeathTest before the others.
TEST(KeyPanelSessionDeathTest, BeginOffTheMainThreadStopsTheProcess) {
    EXPECT_DEATH(
        {
            KeyPanelRig rig;
            auto queue =
                rig.scheduler->makeSerialQueue("Kestrova.test", platform::QualityOfService::userInitiated);
            queue->async([&] { rig.begin(*rig.session, "A"); });
            rig.scheduler->runUntilIdle();
        },
        "off the main thread");
}

} // namespace
} // namespace kestrova
