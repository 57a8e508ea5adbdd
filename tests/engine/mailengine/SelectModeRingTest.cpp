/*
 * Checks how Select Mode, its watcher and the drawn ring keep in step, with scripted actions and a
 * scripted watcher in place of the ones that work on Mail. Typed keys become steps, whose updates
 * start, change or end the mode in the key gate; the ring is then read for its row and handed to
 * the delegate, and withdrawn when the mode ends. Watcher events can end the mode or ask for
 * another ring read. Simulated time decides the order: a ring read sleeps on the scheduler's
 * clock, so events can arrive while it is under way. The last test uses the ring without an
 * engine, on its own gate.
 */
#include "engine/mailengine/SelectModeRing.hpp"

#include "core/gate/GateInputs.hpp"
#include "core/gate/KeyGate.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "engine/actions/ActionResult.hpp"
#include "engine/mail/MailFocus.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/mailengine/SelectModeActions.hpp"
#include "engine/mailengine/SelectModeWatcher.hpp"
#include "support/engine/MailEngineRig.hpp"
#include "support/engine/MailKeyCodes.hpp"
#include "support/engine/SimulatedMailWorld.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::MailEngineRig;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Event = SelectModeWatcher::Event;
namespace key = fixtures::keyCode;

constexpr std::uint16_t keyX = 7;
constexpr std::uint16_t keyO = 31;

/// Each row's frame in Mail's list: 20 points tall, from y = 200.
platform::AXRect rowFrame(int ring) {
    return {{100, 200.0 + 20 * ring}, {300, 20}};
}

/// Select Mode in a list of five rows, the first selected; reading a ring frame takes a while.
class ScriptedSelectActions final : public SelectModeActions {
public:
    // The clock is kept by reference and must outlive this object.
    explicit ScriptedSelectActions(platform::Clock& clock) : clock_(clock) {}

    SelectModeStepResult start(CommandContext, std::int32_t) override {
        calls.push_back("start");
        return {SelectModeUpdate::on(SelectMode{0, std::nullopt, {0}, 5}), ActionResult::ok()};
    }
    // The target row is computed by the mode itself: from ring 0, a step of 1 gives ring 1. The
    // row count is passed on unchanged.
    SelectModeStepResult moveRing(const SelectMode& mode, int by, std::int32_t) override {
        calls.push_back("move " + std::to_string(by));
        return {SelectModeUpdate::on(mode.movingRing(mode.ringTarget(by), std::nullopt, mode.rowCount)),
                ActionResult::ok()};
    }
    // Fails and ends the mode at once. The update and the result are separate, so a failed step
    // can still switch the mode off.
    SelectModeStepResult toggle(const SelectMode&, std::int32_t) override {
        calls.push_back("toggle");
        return {SelectModeUpdate::off(), ActionResult::fails(FailureReason::selectionNotKept)};
    }
    SelectModeStepResult open(const SelectMode&, std::int32_t) override {
        calls.push_back("open");
        return {SelectModeUpdate::off(), ActionResult::ok()};
    }
    // The call is logged before the sleep, so a read that has begun shows in calls although its
    // frame is not back yet.
    std::optional<platform::AXRect> ringFrame(int ring, std::int32_t) override {
        calls.push_back("frame " + std::to_string(ring));
        clock_.sleep(ringReadTime);
        return rowFrame(ring);
    }
    std::optional<platform::AXElement> scrollBar(const platform::AXElement&) override { return std::nullopt; }
    std::optional<std::set<int>> selectedIndexes(std::int32_t) override { return selectedNow; }

    std::vector<std::string> calls;
    // Starts equal to the selection in the mode that start() returns, so a selection event ends
    // nothing until a test changes it. Empty means that the selection could not be read.
    std::optional<std::set<int>> selectedNow = std::set<int>{0};
    double ringReadTime = 0.1;

private:
    platform::Clock& clock_;
};

// Accepts every notification with 0, which is success, and delivers none; events reach the tests
// through the watcher's emit() instead.
class NullObserver final : public platform::AXObserver {
public:
    platform::AXError addNotification(const platform::AXElement&, const std::string&) override { return 0; }
    platform::AXError removeNotification(const platform::AXElement&, const std::string&) override {
        return 0;
    }
    void stop() override {}
};

// Lets a test send events by hand and counts the two stages of setting up a watch. The pid is
// known from attach() until stop(), so it tells whether a watch is in place.
class ScriptedWatcher final : public SelectModeWatcher {
public:
    void setOnEvent(std::function<void(Event)> onEvent) override { onEvent_ = std::move(onEvent); }
    std::optional<std::int32_t> pid() const override { return pid_; }
    std::shared_ptr<platform::AXObserver> makeObserver(std::int32_t) override {
        return std::make_shared<NullObserver>();
    }
    void registerTargets(const std::shared_ptr<platform::AXObserver>&, const Targets&) override {
        ++registered;
    }
    void attach(std::shared_ptr<platform::AXObserver>, std::int32_t pid) override {
        ++attached;
        pid_ = pid;
    }
    void stop() override { pid_.reset(); }
    // Calls the handler directly on the caller's turn. A handler must have been set before, since
    // calling an empty std::function throws.
    void emit(Event event) { onEvent_(event); }

    int registered = 0;
    int attached = 0;

private:
    std::function<void(Event)> onEvent_;
    std::optional<std::int32_t> pid_;
};

struct MailEngineSelectModeTest : ::testing::Test {
    void SetUp() override {
        // The scripted workflows go in before the engine starts, so that no session can begin with
        // others.
        rig.engine->setSelectModeWorkflows(actions, watcher);
        ASSERT_TRUE(rig.engine->start());
        rig.scheduler.runUntilIdle();
    }
    // Runs for a limited simulated time, which lets a test look at work that is still under way;
    // draining the scheduler would finish it.
    void runFor(double seconds) { rig.scheduler.runUntil(rig.scheduler.now() + seconds); }
    /// The ring the application was told to draw, in its bottom-left coordinates.
    static platform::AXRect shown(int ring) {
        const platform::AXRect frame = rowFrame(ring);
        return {{frame.origin.x, 900 - frame.origin.y - frame.size.height}, frame.size};
    }
    std::vector<std::string> outcomes() const {
        std::vector<std::string> texts;
        for (const CommandOutcome& outcome : rig.delegate->outcomes) {
            texts.push_back(std::string(rawValue(outcome.command)) +
                            (outcome.succeeded ? " succeeded" : " failed"));
        }
        return texts;
    }

    /// The ring as last told to the application; nothing before the first.
    std::optional<platform::AXRect> ring() const {
        return rig.delegate->rings.empty() ? std::nullopt : rig.delegate->rings.back();
    }

    // Declared first because the initializer of actions below takes its scheduler, and members are
    // built in this order and destroyed in reverse.
    MailEngineRig rig;
    std::shared_ptr<ScriptedSelectActions> actions = std::make_shared<ScriptedSelectActions>(rig.scheduler);
    std::shared_ptr<ScriptedWatcher> watcher = std::make_shared<ScriptedWatcher>();
};

TEST_F(MailEngineSelectModeTest, ASessionStartsMovesItsRingAndEndsWithTheRingWithdrawn) {
    rig.type(keyX);
    EXPECT_TRUE(rig.engine->gate().selectMode().has_value());
    EXPECT_EQ(watcher->pid(), rig.mail.pid());
    EXPECT_EQ(ring(), shown(0));

    rig.type(key::j);
    EXPECT_EQ(rig.engine->gate().selectMode()->ring, 1);
    EXPECT_EQ(ring(), shown(1));

    rig.type(keyO);
    EXPECT_FALSE(rig.engine->gate().selectMode().has_value());
    EXPECT_EQ(watcher->pid(), std::nullopt);
    // The whole sequence is compared: one ring for the start, one for the move and one withdrawal,
    // with no repeats between them.
    EXPECT_THAT(rig.delegate->rings, ElementsAre(shown(0), shown(1), std::nullopt));
    EXPECT_THAT(outcomes(), ElementsAre("toggleSelect succeeded", "next succeeded", "openMessage succeeded"));
    // Moving the ring keeps the watch that the start of the session set up; it is not attached
    // again.
    EXPECT_EQ(watcher->attached, 1);
    EXPECT_THAT(actions->calls, ::testing::Contains("open"));
}

TEST_F(MailEngineSelectModeTest, AFailedStepCarriesMailsWindowFrameAndASuccessNone) {
    rig.type(keyX);
    // Within a session the same key toggles the row, and the scripted toggle fails.
    rig.type(keyX);
    ASSERT_EQ(rig.delegate->outcomes.size(), 2u);
    EXPECT_FALSE(rig.delegate->outcomes[0].mailWindowFrame.has_value());
    const CommandOutcome& failed = rig.delegate->outcomes[1];
    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(failed.failure->reason, FailureReason::selectionNotKept);
    EXPECT_TRUE(failed.mailWindowFrame.has_value());
    EXPECT_FALSE(rig.engine->gate().selectMode().has_value()) << "its update ends the session";
}

// The rows share one engine, and each opens a session of its own. The events carry no details, so
// a row first changes what the engine will read back, then emits.
TEST_F(MailEngineSelectModeTest, AClickAChangeMadeElsewhereOrFocusLeavingTheListEndsTheMode) {
    struct Case {
        std::string name;
        std::function<void(MailEngineSelectModeTest&)> act;
        bool ends;
    };
    const std::vector<Case> cases{
        {"click", [](MailEngineSelectModeTest& t) { t.watcher->emit(Event::click); }, true},
        {"selection changed elsewhere",
         [](MailEngineSelectModeTest& t) {
             // Row 3 is not in the session's own selection {0}, so the change must have come from
             // somewhere else.
             t.actions->selectedNow = std::set<int>{0, 3};
             t.watcher->emit(Event::selectionChanged);
         },
         true},
        {"selection as the session has it",
         [](MailEngineSelectModeTest& t) { t.watcher->emit(Event::selectionChanged); }, false},
        {"selection unreadable",
         [](MailEngineSelectModeTest& t) {
             t.actions->selectedNow.reset();
             t.watcher->emit(Event::selectionChanged);
         },
         false},
        {"focus moved to the reading pane",
         [](MailEngineSelectModeTest& t) {
             t.rig.mail.model().focus(sim::MailScenario::viewer, sim::MailWindowFocus::message);
             t.watcher->emit(Event::focusChanged);
         },
         true},
        {"focus still in the list", [](MailEngineSelectModeTest& t) { t.watcher->emit(Event::focusChanged); },
         false},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Undoes what the previous row left behind, a changed or unreadable selection or the focus
        // in the reading pane, before x opens the next session.
        actions->selectedNow = std::set<int>{0};
        rig.mail.model().focus(sim::MailScenario::viewer, sim::MailWindowFocus::messageList);
        rig.type(keyX);
        ASSERT_TRUE(rig.engine->gate().selectMode().has_value());
        entry.act(*this);
        runFor(1.0);
        EXPECT_EQ(!rig.engine->gate().selectMode().has_value(), entry.ends);
        // A session that survived is ended by a click, which the first row shows to work. Left
        // open, it would make the next row's x a toggle instead of a start.
        if (!entry.ends) {
            watcher->emit(Event::click);
        }
        runFor(1.0);
        EXPECT_EQ(ring(), std::nullopt);
    }
}

TEST_F(MailEngineSelectModeTest, RingReadsOneAtATimeWithOneFollowUpAndStaleRowsNotShown) {
    rig.type(keyX);
    actions->calls.clear();
    rig.delegate->rings.clear();
    // A read now takes 0.3 seconds. The first event starts one, and the other two arrive during it
    // and share a single follow-up from 0.3 to 0.6. At 0.45 seconds the second read has been
    // logged but has not ended.
    actions->ringReadTime = 0.3;
    watcher->emit(Event::layoutChanged);
    watcher->emit(Event::layoutChanged);
    watcher->emit(Event::layoutChanged);
    runFor(0.45);
    EXPECT_THAT(actions->calls, ElementsAre("frame 0", "frame 0")) << "one read and one follow-up";

    // A read under way when the ring moves comes back for a row the ring has left.
    actions->calls.clear();
    rig.typeAhead(key::j);
    runFor(1.0);
    // The list was cleared before the layout events, so this also shows that the reads of row 0
    // told the delegate nothing, neither the repeated ones nor the stale one.
    EXPECT_THAT(rig.delegate->rings, ElementsAre(shown(1)));
}

TEST_F(MailEngineSelectModeTest, TheRingGoesWhileMailIsBehindAndComesBackWithIt) {
    rig.type(keyX);
    // Another application comes to the front. The session is kept meanwhile: the ring returns
    // below without x being typed again.
    rig.life.bringToFront({777, "org.example.editor", "", false});
    runFor(1.0);
    EXPECT_EQ(ring(), std::nullopt);
    rig.life.activate();
    runFor(1.0);
    EXPECT_EQ(ring(), shown(0));
}

TEST_F(MailEngineSelectModeTest, AStepWhoseTicketIsResetBeforeItEndsGivesNoOutcome) {
    rig.type(keyX);
    rig.delegate->outcomes.clear();
    actions->ringReadTime = 0.5;
    // The slow ring read holds the main queue's turn back until after the step has run.
    watcher->emit(Event::layoutChanged);
    rig.typeAhead(key::j);
    runFor(0.1);
    // Makes sure that the step has really run; otherwise the empty outcomes below would also fit a
    // key that had not been handled yet.
    ASSERT_THAT(actions->calls, ::testing::Contains("move 1"));
    // Resets the gate's ticket after the step has run but before its result is taken in, so the
    // result belongs to a command that no longer exists.
    rig.restart();
    rig.scheduler.runUntilIdle();
    EXPECT_THAT(outcomes(), IsEmpty());
}

/// The ring on its own over the simulated Mail, with a key gate in which x has started a session.
TEST(SelectModeRingTest, AChangeDuringTheWatchSetUpStartsItAgainAndAttachesOnce) {
    fixtures::SimulatedMailWorld world;
    const auto focus = std::make_shared<MailFocus>(world.fake, world.scheduler);
    const std::int32_t pid = world.mail.pid();
    // The gate reads the simulated uptime, so its sense of time follows the scheduler.
    KeyGate gate([&world] { return world.scheduler.uptime().seconds(); });
    GateInputs inputs;
    inputs.isEnabled = true;
    inputs.mailIsFrontmost = true;
    inputs.eventAge = 0.01;
    inputs.keymap = std::make_shared<const EffectiveKeymap>(
        BaseKeymap::gmail, KeyOverrides::none(), ReplyKey::reply, SendKey::send, std::vector<QuickFile>{});
    inputs.mailOwnsKeyboardFocus = [] { return true; };
    inputs.focusedWindowChangedSinceCommand = [] { return false; };
    // Captures focus and pid by reference; both are locals of this test and outlive the gate's use
    // of them.
    inputs.focus = [&] { return focus->snapshot(pid, Duration::seconds(0.25), Duration::seconds(0.5)); };
    inputs.composeWindow = [] { return std::optional<ComposeWindowFacts>(); };
    inputs.sendAndArchiveWindow = inputs.composeWindow;
    inputs.snippetWindow = inputs.composeWindow;
    inputs.messagesShown = [] { return std::optional(5); };
    inputs.selectedMessageCount = [] { return std::optional(1); };
    // A ticket comes with the verdict only when the key starts a command, so the null check proves
    // that these inputs let x through.
    const GateVerdict started = gate.keyDown(keyX, KeyInput{"x"}, inputs);
    ASSERT_NE(started.ticket(), nullptr);
    // Finishing the ticket with an update that switches the mode on puts the gate in the state a
    // completed start step leaves, without an engine to run it.
    ASSERT_TRUE(
        gate.finish(*started.ticket(), true, SelectModeUpdate::on(SelectMode{0, std::nullopt, {0}, 5})));
    ASSERT_TRUE(gate.selectMode());

    const std::shared_ptr<const int> owner = std::make_shared<const int>(0);
    // The ring gets the same gate, focus and queues to work with, but its frames pass through
    // unconverted and the drawing callback ignores them: this test looks at the watcher alone.
    SelectModeRing ring(
        {world.fake, gate, focus, world.scheduler.mainQueue(),
         world.scheduler.makeSerialQueue("Kestrova.actions", platform::QualityOfService::userInteractive),
         owner, [pid] { return std::optional(pid); }, [] { return true; },
         [](const std::optional<platform::AXRect>& frame) { return frame; },
         [](const std::optional<platform::AXRect>&) {}});
    const auto watcher = std::make_shared<ScriptedWatcher>();
    ring.setWorkflows(std::make_shared<ScriptedSelectActions>(world.scheduler), watcher);
    // The second change comes while the first watch is still being set up on the actions queue.
    ring.sync();
    ring.sync();
    world.scheduler.runUntil(world.scheduler.now() + 1.0);
    // Both set-ups register their targets, but the first is out of date by the time it ends, so
    // only the second is attached. Two attachments would mean that the outdated watch had been put
    // in place as well.
    EXPECT_EQ(watcher->registered, 2);
    EXPECT_EQ(watcher->attached, 1);
}

} // namespace
} // namespace kestrova
