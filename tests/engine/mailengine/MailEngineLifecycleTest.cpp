/*
 * Runs the engine against a simulated Mail and compares what it did with a table of expectations:
 * whether the event tap is installed, what the delegate was told, which self-checks were
 * scheduled. The tests build a fresh rig per case, apply the case's act, drive the rig's scheduler
 * and then look at the recorded effects. Time belongs to that scheduler, so queued work has to be
 * run before its effects can be checked. Besides starting and stopping, the cases cover picker
 * sessions cut short, calls off the main queue, a prefix waiting for its next key, and the window
 * frame reported with a prefix.
 */
#include "core/reports/SelfCheck.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/mailengine/PickerSession.hpp"
#include "platform/dispatch/SerialQueue.hpp"
#include "support/engine/MailEngineRig.hpp"
#include "support/engine/MailKeyCodes.hpp"
#include "support/engine/PickerSessionRig.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <cstdlib>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::MailEngineRig;
namespace key = fixtures::keyCode;
using ::testing::ElementsAre;

// Its pid 777 differs from the 4242 of the rig's Mail, so what happens to this process must not be
// taken for Mail's own life.
const platform::RunningApplication editor{777, "org.example.editor", "", false};
// The kind of picker that key v opens here; a pick has to be handed to the fake pickers under the
// same kind.
const PickerKind moveKind = PickerKind::mailbox(MailboxPickerMode::moveTo);

/// The engine's state and what it told, after one case.
struct Effects {
    // What the last start() returned, not whether the engine runs now: after a start and a stop it
    // is still true while tapInstalled is false.
    bool started = false;
    bool tapInstalled = false;
    std::string front;
    bool hasReport = false;
    // The delegate's events in order, so a repeated notice fails a case just as a missing one
    // does.
    std::vector<std::string> told;
    // One entry per scheduled check, with the process and the delay, such as "pid 5000 after 2".
    std::vector<std::string> selfChecks;
    // The cases leave this at its default, so they all expect that no picker is shown.
    bool pickerShown = false;
    // The defaulted comparison takes in new fields by itself; PrintTo has to be extended by hand
    // to show them.
    bool operator==(const Effects&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it must stay in
// the namespace of Effects.
void PrintTo(const Effects& effects, std::ostream* out) {
    *out << fmt::format("started {} tap {} front '{}' report {} told [{}] self-checks [{}] picker {}",
                        effects.started, effects.tapInstalled, effects.front, effects.hasReport,
                        fmt::join(effects.told, ", "), fmt::join(effects.selfChecks, ", "),
                        effects.pickerShown);
}

// Starts from default settings, so applying the result also puts the other settings back to their
// defaults.
KestrovaSettings enabled(bool isEnabled) {
    KestrovaSettings settings;
    settings.isEnabled = isEnabled;
    return settings;
}

/// Opens a picker session of a move to a mailbox and runs `act` while it is in `phase`: loading
/// Mail's mailboxes, shown, or acting on a pick. Mail's menus answer slowly, so that loading and
/// acting last a while; an act in those phases comes from the main queue meanwhile.
void actOnPicker(fixtures::PickerSessionRig& session, PickerSession::Phase phase,
                 const std::function<void()>& act) {
    MailEngineRig& rig = session.rig;
    // Stays empty when `act` never runs, so the comparison at the end also proves that it ran.
    std::optional<PickerSession::Phase> phaseSeen;
    // The phase is read before `act`, because `act` may end the session and leave no phase to
    // read.
    const auto noted = [&] {
        phaseSeen = session.phase();
        act();
    };
    // Must come before the key is typed, since the key starts the loading that has to last.
    session.slowMenus();
    // Queued ahead of the key: typing lets the scheduler run on until the picker is shown, and by
    // then loading is over.
    if (phase == PickerSession::Phase::loading) {
        rig.scheduler.mainQueue()->asyncAfter(Duration::seconds(0.05), noted);
    }
    rig.type(key::v);
    if (phase == PickerSession::Phase::shown) {
        noted();
    }
    if (phase == PickerSession::Phase::acting) {
        const std::optional<MailboxEntry> receipts = session.offered({"Home", "Receipts"});
        // In a helper this leaves only the helper; the calling test goes on to its own
        // expectations.
        ASSERT_TRUE(receipts);
        // Queued before the pick, so that it comes due 0.05 s into the acting that the pick
        // starts.
        rig.scheduler.mainQueue()->asyncAfter(Duration::seconds(0.05), noted);
        rig.pickers->choose(moveKind, Pick::mailbox(*receipts, MailboxPickerMode::moveTo));
    }
    rig.scheduler.runUntilIdle();
    EXPECT_EQ(phaseSeen, phase);
}

// A first start schedules a self-check at once if the engine is trusted and holds no report.
// Stopping and switching off tell the delegate "deactivated"; changes of the front application
// tell it nothing.
TEST(MailEngineLifecycleTest, StartStopSwitchingAndMailsLifeGiveTheirStateChangesAndReports) {
    struct Case {
        std::string name;
        // `started` is the case's own variable; an act that does not start the engine leaves it
        // false.
        std::function<void(MailEngineRig&, bool& started)> act;
        Effects effects;
    };
    const auto start = [](MailEngineRig& rig, bool& started) { started = rig.engine->start(); };
    const std::string checkNow = "pid 4242 after 0";
    // Effects are written in field order. {true, false, "Mail", false, {"deactivated"},
    // {checkNow}} reads: start succeeded, no tap now, Mail in front, no report, one notice, one
    // check.
    const std::vector<Case> cases{
        {"nothing yet", [](MailEngineRig&, bool&) {}, {false, false, "Mail", false, {}, {}}},
        {"start before trust",
         [&](MailEngineRig& rig, bool& started) {
             // Without trust start gives up before scheduling a check, unlike the refused tap
             // below.
             rig.fake.setTrusted(false);
             start(rig, started);
         },
         {false, false, "Mail", false, {}, {}}},
        {"start", start, {true, true, "Mail", false, {}, {checkNow}}},
        {"start again changes nothing",
         [&](MailEngineRig& rig, bool& started) {
             start(rig, started);
             // Returns true as well, but schedules no second check.
             start(rig, started);
         },
         {true, true, "Mail", false, {}, {checkNow}}},
        {"start with a report checks nothing",
         [&](MailEngineRig& rig, bool& started) {
             // A report already held is what makes the following start skip its check.
             rig.engine->setSelfCheckReport(SelfCheckReport{});
             start(rig, started);
         },
         {true, true, "Mail", true, {}, {}}},
        {"start refused by the system",
         [&](MailEngineRig& rig, bool& started) {
             // Start returns false and leaves no tap, yet the self-check is still scheduled.
             rig.events.setRefusesTaps(true);
             start(rig, started);
         },
         {false, false, "Mail", false, {}, {checkNow}}},
        {"stop",
         [&](MailEngineRig& rig, bool& started) {
             start(rig, started);
             rig.engine->stop();
         },
         {true, false, "Mail", false, {"deactivated"}, {checkNow}}},
        {"stop, then start again",
         [&](MailEngineRig& rig, bool& started) {
             start(rig, started);
             rig.engine->stop();
             // The recorded checks never produce a report, so this start schedules another one.
             start(rig, started);
         },
         {true, true, "Mail", false, {"deactivated"}, {checkNow, checkNow}}},
        {"turned off",
         [](MailEngineRig& rig, bool&) { rig.engine->setSettings(enabled(false)); },
         {false, false, "Mail", false, {"deactivated"}, {}}},
        {"turned off and on",
         [](MailEngineRig& rig, bool&) {
             rig.engine->setSettings(enabled(false));
             // Switching on does not start an engine that was not started before: there is still
             // no tap, and no further notice.
             rig.engine->setSettings(enabled(true));
         },
         {false, false, "Mail", false, {"deactivated"}, {}}},
        {"a setting that is not the keys or switching",
         [](MailEngineRig& rig, bool&) {
             KestrovaSettings settings;
             settings.showsPrefixHUD = false;
             rig.engine->setSettings(settings);
         },
         {false, false, "Mail", false, {}, {}}},
        {"another application in front",
         [](MailEngineRig& rig, bool&) { rig.life.bringToFront(editor); },
         {false, false, "other", false, {}, {}}},
        {"Mail activated again",
         [](MailEngineRig& rig, bool&) {
             rig.life.bringToFront(editor);
             rig.life.activate();
         },
         {false, false, "Mail", false, {}, {}}},
        {"Mail quits",
         [](MailEngineRig& rig, bool&) {
             // Set beforehand to show that quitting alone keeps the report; the next case shows
             // that a launch drops it.
             rig.engine->setSelfCheckReport(SelfCheckReport{});
             rig.life.quit();
         },
         {false, false, "Mail", true, {}, {}}},
        {"Mail launches",
         [](MailEngineRig& rig, bool&) {
             rig.engine->setSelfCheckReport(SelfCheckReport{});
             rig.life.quit();
             // The new process is checked under its own pid 5000 and after a delay of 2 seconds,
             // not at once, even though the engine was not started here.
             rig.life.launch(5000);
         },
         {false, false, "Mail", false, {}, {"pid 5000 after 2"}}},
    };
    for (const Case& c : cases) {
        MailEngineRig rig;
        std::vector<std::string> selfChecks;
        // Replaces the scheduling of checks with a recorder, so no check runs. It has to be in
        // place before the act, which may start the engine.
        rig.engine->workers().scheduleSelfCheck = [&selfChecks](MailEngine&,
                                                                const platform::RunningApplication& mail,
                                                                Duration delay, int attempt) {
            // Checks after a start and after a launch alike begin at attempt 1.
            EXPECT_EQ(attempt, 1);
            selfChecks.push_back(fmt::format("pid {} after {}", mail.pid, delay.inSeconds()));
        };
        bool started = false;
        c.act(rig, started);
        // Lets whatever the act left queued run before the effects are read.
        rig.scheduler.runUntilIdle();
        const Effects effects{started,
                              rig.engine->isTapInstalled(),
                              rig.engine->mailIsFrontmost() ? "Mail" : "other",
                              rig.engine->selfCheckReport().has_value(),
                              rig.delegate->events,
                              selfChecks,
                              rig.pickers->isPresented()};
        EXPECT_EQ(effects, c.effects) << c.name;
    }
}

// Stopping and switching off end an open session, and so does Mail quitting while a pick is
// carried out. If Mail quits during loading the session goes on to its own end, and another
// application's quitting does not touch it.
TEST(MailEngineLifecycleTest, APickerSessionEndsQuietlyWhenTheEngineStopsOrMailQuitsWhileItActs) {
    struct Case {
        std::string name;
        PickerSession::Phase phase;
        std::function<void(MailEngineRig&)> act;
        // False demands that neither an outcome was told nor a picker is still shown, which is
        // what ending quietly means here.
        bool sessionLeft;
    };
    const std::vector<Case> cases{
        {"stop", PickerSession::Phase::shown, [](MailEngineRig& rig) { rig.engine->stop(); }, false},
        {"turned off", PickerSession::Phase::loading,
         [](MailEngineRig& rig) { rig.engine->setSettings(enabled(false)); }, false},
        {"Mail quits while acting", PickerSession::Phase::acting, [](MailEngineRig& rig) { rig.life.quit(); },
         false},
        {"Mail quits while loading", PickerSession::Phase::loading,
         [](MailEngineRig& rig) { rig.life.quit(); }, true},
        {"another application quits while acting", PickerSession::Phase::acting,
         [](MailEngineRig& rig) {
             // The application has to be running before it can quit; its pid then tells the engine
             // that it is not Mail.
             rig.workspace.launch(editor);
             rig.workspace.terminate(editor.pid);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::PickerSessionRig session;
        MailEngineRig& rig = session.rig;
        actOnPicker(session, c.phase, [&] { c.act(rig); });
        // A session left alone goes on to its own end: an outcome, or its picker still shown.
        EXPECT_EQ(!rig.delegate->outcomes.empty() || rig.pickers->isPresented(), c.sessionLeft);
        // Checked only for an ended session; one left alone may have finished or may still be
        // shown.
        if (!c.sessionLeft) {
            EXPECT_EQ(session.phase(), std::nullopt);
        }
    }
}

TEST(MailEngineLifecycleTest, APublicMethodOrTheLastReleaseOffTheMainQueueStopsTheProgram) {
    struct Case {
        std::string method;
        // Takes the rig's own pointer by reference, so that the destructor case can drop the last
        // owner on the other queue.
        std::function<void(std::shared_ptr<MailEngine>& engine)> call;
    };
    const std::vector<Case> cases{
        {"setSettings", [](std::shared_ptr<MailEngine>& engine) { engine->setSettings(enabled(false)); }},
        {"gate",
         [](std::shared_ptr<MailEngine>& engine) { EXPECT_FALSE(engine->gate().hasPendingCommand()); }},
        {"currentContextLabel", [](std::shared_ptr<MailEngine>& engine) { engine->currentContextLabel(); }},
        {"~MailEngine", [](std::shared_ptr<MailEngine>& engine) { engine.reset(); }},
    };
    // The dying child never removes its rig's folder, so it makes it in one this process removes.
    const TemporaryFolder childTemporaries;
    for (const Case& c : cases) {
        // The braces run in a child process, so setting TMPDIR there leaves this process alone; it
        // has to precede the rig, which makes its folder at once. The text is a pattern searched
        // for in the child's error output, for example "MailEngine::gate called off the main
        // thread".
        EXPECT_DEATH(
            {
                ::setenv("TMPDIR", childTemporaries.path().c_str(), 1);
                MailEngineRig rig;
                const std::shared_ptr<platform::SerialQueue> other =
                    rig.scheduler.makeSerialQueue("other", platform::QualityOfService::utility);
                other->async([&rig, &c] { c.call(rig.engine); });
                rig.scheduler.runUntilIdle();
            },
            "MailEngine::" + c.method + " called off the main thread")
            << c.method;
    }
}

// The prefix starts at `began`, is seen at 0.1 s, and is looked at again at 0.2 s after the act.
// Both times lie well before it would run out by itself, so a prefix gone by then was dropped by
// the act.
TEST(MailEngineLifecycleTest, StartingStoppingAndSwitchingForgetAWaitingPrefixWhileOtherChangesKeepIt) {
    struct Case {
        std::string name;
        std::function<void(MailEngineRig&)> act;
        bool forgotten;
    };
    const std::vector<Case> cases{
        {"start again", [](MailEngineRig& rig) { rig.engine->start(); }, false},
        {"stop", [](MailEngineRig& rig) { rig.engine->stop(); }, true},
        {"turned off", [](MailEngineRig& rig) { rig.engine->setSettings(enabled(false)); }, true},
        {"turned off and on",
         [](MailEngineRig& rig) {
             rig.engine->setSettings(enabled(false));
             rig.engine->setSettings(enabled(true));
         },
         true},
        {"a setting that is not the keys or switching",
         [](MailEngineRig& rig) {
             KestrovaSettings settings;
             settings.showsPrefixHUD = false;
             rig.engine->setSettings(settings);
         },
         false},
        {"another application in front", [](MailEngineRig& rig) { rig.life.bringToFront(editor); }, false},
    };
    for (const Case& c : cases) {
        MailEngineRig rig;
        ASSERT_TRUE(rig.engine->start());
        rig.scheduler.runUntilIdle();
        const platform::AbsoluteTime began = rig.scheduler.now();
        // Leaves time to the runUntil calls; running until idle here could carry the clock past
        // the prefix's wait.
        rig.typeAhead(key::g);
        rig.scheduler.runUntil(began + 0.1);
        ASSERT_FALSE(rig.delegate->prefixes.empty()) << c.name;
        // The prefix must be waiting before the act, or a case that expects it forgotten would
        // pass without one.
        ASSERT_TRUE(rig.delegate->prefixes.back()) << c.name;
        c.act(rig);
        // Well within the prefix's wait of a second.
        rig.scheduler.runUntil(began + 0.2);
        // An empty last entry means the prefix was dropped; if nothing was told since, the last
        // entry is still the waiting prefix.
        EXPECT_EQ(!rig.delegate->prefixes.back().has_value(), c.forgotten) << c.name;
    }
}

TEST(MailEngineLifecycleTest, ThePrefixLegendStandsOverTheFirstWindowOfMailOnLayerZeroWithUsableBounds) {
    // The values come in as property lists, so that a case can put a value of the wrong type in
    // place of the bounds.
    const auto window = [](PropertyList pid, PropertyList layer, PropertyList bounds) {
        return PropertyList(PropertyList::Dictionary{{"kCGWindowOwnerPID", std::move(pid)},
                                                     {"kCGWindowLayer", std::move(layer)},
                                                     {"kCGWindowBounds", std::move(bounds)}});
    };
    // The size is the same for all windows, so the origin alone tells which one was chosen.
    const auto bounds = [](double x, double y) {
        return PropertyList(
            PropertyList::Dictionary{{"X", x}, {"Y", y}, {"Width", 800.0}, {"Height", 600.0}});
    };
    // This window and the next two each fail one condition: here the process is not Mail, then the
    // layer is 101 instead of 0, then the bounds are a string.
    const PropertyList otherProcess = window(std::int64_t{777}, std::int64_t{0}, bounds(1, 1));
    const PropertyList openMenu = window(std::int64_t{4242}, std::int64_t{101}, bounds(2, 2));
    const PropertyList noBounds = window(std::int64_t{4242}, std::int64_t{0}, PropertyList("no bounds"));
    struct Case {
        std::string name;
        // Empty when the system gives no window list at all, which is not the same as a list
        // without a usable window.
        std::optional<PropertyList::Array> windows;
        std::optional<platform::AXRect> frame;
    };
    // The y axis is turned over: a window 50 from the top and 600 high gives 900 - 50 - 600 = 250.
    // Choosing the later usable window at 3, 3 would give 297.
    const std::vector<Case> cases{
        {"the first usable of several",
         PropertyList::Array{otherProcess, openMenu, noBounds,
                             window(std::int64_t{4242}, std::int64_t{0}, bounds(100, 50)),
                             window(std::int64_t{4242}, std::int64_t{0}, bounds(3, 3))},
         // 900 points of screen, origin at the bottom left.
         platform::AXRect{{100, 250}, {800, 600}}},
        {"none of Mail's usable", PropertyList::Array{otherProcess, openMenu, noBounds}, std::nullopt},
        {"no window list", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        MailEngineRig rig;
        ASSERT_TRUE(rig.engine->start());
        rig.scheduler.runUntilIdle();
        // The list has to be in place before the key, because the frame is told along with the
        // prefix.
        rig.events.setWindowList(c.windows);
        rig.type(key::g);
        ASSERT_FALSE(rig.delegate->prefixes.empty()) << c.name;
        // The prefix is reported even when no window is usable; only its frame is empty then. The
        // first entry is taken because a later one may tell of the prefix's end.
        ASSERT_TRUE(rig.delegate->prefixes.front()) << c.name;
        EXPECT_EQ(rig.delegate->prefixes.front()->mailWindowFrame, c.frame) << c.name;
    }
}

} // namespace
} // namespace kestrova
