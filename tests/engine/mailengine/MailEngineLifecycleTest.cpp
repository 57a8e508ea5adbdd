#include "core/reports/SelfCheck.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/mailengine/PickerSession.hpp"
#include "engine/mailengine/PickerSessions.hpp"
#include "support/engine/MailEngineRig.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::MailEngineRig;
using ::testing::ElementsAre;

const platform::RunningApplication editor{777, "org.example.editor", "", false};

/// The engine's state and what it told, after one case.
struct Effects {
    bool started = false;
    bool tapInstalled = false;
    std::string front;
    bool hasReport = false;
    /// Key-state resets since the engine was made.
    std::int64_t resets = 0;
    std::vector<std::string> told;
    std::vector<std::string> selfChecks;
    bool pickerSession = false;
    bool operator==(const Effects&) const = default;
};

void PrintTo(const Effects& effects, std::ostream* out) {
    *out << fmt::format(
        "started {} tap {} front '{}' report {} resets {} told [{}] self-checks [{}] session {}",
        effects.started, effects.tapInstalled, effects.front, effects.hasReport, effects.resets,
        fmt::join(effects.told, ", "), fmt::join(effects.selfChecks, ", "), effects.pickerSession);
}

KestrovaSettings enabled(bool isEnabled) {
    KestrovaSettings settings;
    settings.isEnabled = isEnabled;
    return settings;
}

/// A picker session of a move to a mailbox, in `phase`, for Mail's process.
void openPicker(MailEngineRig& rig, PickerSession::Phase phase) {
    const std::optional<CommandTicket> ticket =
        rig.engine->gate().begin(Command::moveTo, CommandContext::messageList, "v");
    PickerSession session;
    session.ticket = *ticket;
    session.kind = PickerKind::mailbox(MailboxPickerMode::moveTo);
    session.pid = rig.mail.pid();
    session.phase = phase;
    rig.engine->pickerSessions().setPickerSession(session);
    rig.pickers->present(session.kind, session.pid, std::nullopt, [](std::optional<Pick>) {});
}

TEST(MailEngineLifecycleTest, StartStopSwitchingAndMailsLifeGiveTheirStateChangesAndReports) {
    struct Case {
        std::string name;
        std::function<void(MailEngineRig&, bool& started)> act;
        Effects effects;
    };
    const auto start = [](MailEngineRig& rig, bool& started) { started = rig.engine->start(); };
    const std::string checkNow = "pid 4242 after 0";
    const std::vector<Case> cases{
        {"nothing yet", [](MailEngineRig&, bool&) {}, {false, false, "Mail 4242", false, 0, {}, {}}},
        {"start before trust",
         [&](MailEngineRig& rig, bool& started) {
             rig.fake.setTrusted(false);
             start(rig, started);
         },
         {false, false, "Mail 4242", false, 0, {}, {}}},
        {"start", start, {true, true, "Mail 4242", false, 1, {}, {checkNow}}},
        {"start again changes nothing",
         [&](MailEngineRig& rig, bool& started) {
             start(rig, started);
             start(rig, started);
         },
         {true, true, "Mail 4242", false, 1, {}, {checkNow}}},
        {"start with a report checks nothing",
         [&](MailEngineRig& rig, bool& started) {
             rig.engine->setSelfCheckReport(SelfCheckReport{});
             start(rig, started);
         },
         {true, true, "Mail 4242", true, 1, {}, {}}},
        {"start refused by the system",
         [&](MailEngineRig& rig, bool& started) {
             rig.events.setRefusesTaps(true);
             start(rig, started);
         },
         {false, false, "Mail 4242", false, 1, {}, {checkNow}}},
        {"stop",
         [&](MailEngineRig& rig, bool& started) {
             start(rig, started);
             rig.engine->stop();
         },
         {true, false, "Mail 4242", false, 2, {"deactivated"}, {checkNow}}},
        {"stop, then start again",
         [&](MailEngineRig& rig, bool& started) {
             start(rig, started);
             rig.engine->stop();
             start(rig, started);
         },
         {true, true, "Mail 4242", false, 3, {"deactivated"}, {checkNow, checkNow}}},
        {"turned off",
         [](MailEngineRig& rig, bool&) { rig.engine->setSettings(enabled(false)); },
         {false, false, "Mail 4242", false, 1, {"deactivated"}, {}}},
        {"turned off and on",
         [](MailEngineRig& rig, bool&) {
             rig.engine->setSettings(enabled(false));
             rig.engine->setSettings(enabled(true));
         },
         {false, false, "Mail 4242", false, 2, {"deactivated"}, {}}},
        {"a setting that is not the keys or switching",
         [](MailEngineRig& rig, bool&) {
             KestrovaSettings settings;
             settings.showsPrefixHUD = false;
             rig.engine->setSettings(settings);
         },
         {false, false, "Mail 4242", false, 0, {}, {}}},
        {"another application in front",
         [](MailEngineRig& rig, bool&) { rig.life.bringToFront(editor); },
         {false, false, "other 4242", false, 0, {}, {}}},
        {"Mail activated again",
         [](MailEngineRig& rig, bool&) {
             rig.life.bringToFront(editor);
             rig.life.activate();
         },
         {false, false, "Mail 4242", false, 0, {}, {}}},
        {"Mail quits",
         [](MailEngineRig& rig, bool&) {
             rig.engine->setSelfCheckReport(SelfCheckReport{});
             rig.life.quit();
         },
         {false, false, "Mail 4242", true, 0, {}, {}}},
        {"Mail launches",
         [](MailEngineRig& rig, bool&) {
             rig.engine->setSelfCheckReport(SelfCheckReport{});
             rig.life.quit();
             rig.life.launch(5000);
         },
         {false, false, "Mail 5000", false, 0, {}, {"pid 5000 after 2"}}},
    };
    for (const Case& c : cases) {
        MailEngineRig rig;
        std::vector<std::string> selfChecks;
        rig.engine->workers().scheduleSelfCheck = [&selfChecks](MailEngine&,
                                                                const platform::RunningApplication& mail,
                                                                Duration delay, int attempt) {
            EXPECT_EQ(attempt, 1);
            selfChecks.push_back(fmt::format("pid {} after {}", mail.pid, delay.inSeconds()));
        };
        const std::int64_t resetsBefore = rig.engine->resetEpoch();
        bool started = false;
        c.act(rig, started);
        rig.scheduler.runUntilIdle();
        const Effects effects{started,
                              rig.engine->isTapInstalled(),
                              fmt::format("{} {}", rig.engine->mailIsFrontmost() ? "Mail" : "other",
                                          rig.engine->mailPid().value_or(0)),
                              rig.engine->selfCheckReport().has_value(),
                              rig.engine->resetEpoch() - resetsBefore,
                              rig.delegate->events,
                              selfChecks,
                              rig.engine->pickerSessions().pickerSession().has_value()};
        EXPECT_EQ(effects, c.effects) << c.name;
    }
}

TEST(MailEngineLifecycleTest, APickerSessionEndsQuietlyWhenTheEngineStopsOrMailQuitsWhileItActs) {
    struct Case {
        std::string name;
        PickerSession::Phase phase;
        std::function<void(MailEngineRig&)> act;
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
             rig.workspace.launch(editor);
             rig.workspace.terminate(editor.pid);
         },
         true},
    };
    for (const Case& c : cases) {
        MailEngineRig rig;
        openPicker(rig, c.phase);
        c.act(rig);
        rig.scheduler.runUntilIdle();
        EXPECT_EQ(rig.engine->pickerSessions().pickerSession().has_value(), c.sessionLeft) << c.name;
        EXPECT_EQ(rig.engine->gate().hasPendingCommand(), c.sessionLeft) << c.name;
        EXPECT_TRUE(rig.delegate->outcomes.empty()) << c.name;
    }
}

TEST(MailEngineLifecycleTest, APublicMethodOrTheLastReleaseOnTheActionsQueueStopsTheProgram) {
    struct Case {
        std::string method;
        std::function<void(std::shared_ptr<MailEngine>& engine)> call;
    };
    const std::vector<Case> cases{
        {"setSettings", [](std::shared_ptr<MailEngine>& engine) { engine->setSettings(enabled(false)); }},
        {"gate", [](std::shared_ptr<MailEngine>& engine) { engine->gate().reset(); }},
        {"currentContextLabel", [](std::shared_ptr<MailEngine>& engine) { engine->currentContextLabel(); }},
        {"~MailEngine", [](std::shared_ptr<MailEngine>& engine) { engine.reset(); }},
    };
    for (const Case& c : cases) {
        EXPECT_DEATH(
            {
                MailEngineRig rig;
                rig.engine->actionQueue().async([&rig, &c] { c.call(rig.engine); });
                rig.scheduler.runUntilIdle();
            },
            "MailEngine::" + c.method + " called off the main thread")
            << c.method;
    }
}

TEST(MailEngineLifecycleTest, TheFrontWindowIsTheFirstOfTheProcessOnLayerZeroWithUsableBounds) {
    MailEngineRig rig;
    const auto window = [](PropertyList pid, PropertyList layer, PropertyList bounds) {
        return PropertyList(PropertyList::Dictionary{{"kCGWindowOwnerPID", std::move(pid)},
                                                     {"kCGWindowLayer", std::move(layer)},
                                                     {"kCGWindowBounds", std::move(bounds)}});
    };
    const auto bounds = [](double x, double y) {
        return PropertyList(
            PropertyList::Dictionary{{"X", x}, {"Y", y}, {"Width", 800.0}, {"Height", 600.0}});
    };
    rig.events.setWindowList(PropertyList::Array{
        window(std::int64_t{777}, std::int64_t{0}, bounds(1, 1)),    // another process
        window(std::int64_t{4242}, std::int64_t{101}, bounds(2, 2)), // an open menu
        window(std::int64_t{4242}, std::int64_t{0}, PropertyList("no bounds")),
        window(std::int64_t{4242}, std::int64_t{0}, bounds(100, 50)),
        window(std::int64_t{4242}, std::int64_t{0}, bounds(3, 3)),
    });
    EXPECT_EQ(rig.engine->frontWindowFrame(4242), (platform::AXRect{{100, 50}, {800, 600}}));
    EXPECT_EQ(rig.engine->frontWindowFrame(4243), std::nullopt);
    rig.events.setWindowList(std::nullopt);
    EXPECT_EQ(rig.engine->frontWindowFrame(4242), std::nullopt);
}

} // namespace
} // namespace kestrova
