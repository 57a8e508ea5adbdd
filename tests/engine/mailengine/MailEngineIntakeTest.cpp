/*
 * Types simulated keys at a started MailEngine and checks what becomes of them: the keys Mail got,
 * the accessibility calls made on the way and what the delegate was told. Each test works on a rig
 * that joins the engine to a simulated Mail, fake ports and a scheduler the test advances itself,
 * so the usual order is to arrange, run the scheduler, clear the logs, type and then read the
 * logs. Clearing matters because starting the engine and changing its state may read Mail too.
 * Tests that need another scenario or a clean state build a second rig beside the fixture's.
 */
#include "core/reports/SelfCheck.hpp"
#include "engine/events/SyntheticKeys.hpp"
#include "engine/mail/MailAdapterState.hpp"
#include "engine/mailengine/MailEngine.hpp"
#include "engine/mailengine/PrefixReport.hpp"
#include "platform/events/EventFlag.hpp"
#include "support/engine/MailEngineRig.hpp"
#include "support/engine/MailKeyCodes.hpp"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

namespace kestrova {
namespace {

using fixtures::MailEngineRig;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
namespace key = fixtures::keyCode;

constexpr std::uint16_t sLetter = 1;
// Pressed with shift this key is the * prefix in the legend test below.
constexpr std::uint16_t eight = 28;
constexpr platform::EventFlags shiftFlag = platform::EventFlag::shift;

// Matches the text keysMailGot gives for a key going down, so code 28 reads "28 down". Modifier
// flags are not part of it.
std::string down(std::uint16_t code) {
    return std::to_string(code) + " down";
}
std::string up(std::uint16_t code) {
    return std::to_string(code) + " up";
}

// Turns the simulated front window's frame over vertically against a height of 900: a frame at y
// 100 with height 600 comes out at y 900 - 100 - 600 = 200. Mail must have at least one window,
// since front() on an empty list is undefined.
platform::AXRect frontWindowOnScreen(const sim::SimulatedMail& mail) {
    const sim::MailFrame frame = mail.model().state().windows.front().shownFrame();
    return {{frame.x, 900 - frame.y - frame.height}, {frame.width, frame.height}};
}

struct MailEngineIntakeTest : ::testing::Test {
    /// The self-check that starting runs is over before the keys come.
    void SetUp() override {
        ASSERT_TRUE(rig.engine->start());
        rig.scheduler.runUntilIdle();
        // Drops whatever the delegate noted during the start, so events holds only what the test's
        // own keys cause.
        rig.delegate->events.clear();
    }

    MailEngineRig rig;
};

TEST_F(MailEngineIntakeTest, KeysThatTheGateLetsThroughAtOnceMakeNoAccessibilityCall) {
    struct Case {
        std::string name;
        std::function<void(MailEngineRig&)> arrange;
    };
    // Each entry puts a started engine into one state in which keys must pass without a look at
    // Mail.
    const std::vector<Case> cases{
        {"another application in front",
         [](MailEngineRig& rig) {
             rig.life.bringToFront({777, "org.example.editor", "", false});
         }},
        {"switched off",
         [](MailEngineRig& rig) {
             KestrovaSettings settings;
             settings.isEnabled = false;
             rig.engine->setSettings(settings);
         }},
        {"secure input", [](MailEngineRig& rig) { rig.events.setSecureInput(true); }},
    };
    for (const Case& c : cases) {
        // The states would add up on a shared rig, and a later case could then pass because of an
        // earlier one.
        MailEngineRig fresh;
        ASSERT_TRUE(fresh.engine->start());
        c.arrange(fresh);
        fresh.scheduler.runUntilIdle();
        // Cleared only after the scheduler is idle, so reads caused by the start or by the change
        // of state do not count against the keys.
        fresh.fake.clearCallLog();
        fresh.type(key::e);
        fresh.type(key::j, shiftFlag);
        EXPECT_THAT(fresh.fake.callLog(), IsEmpty()) << c.name;
        // An empty call log would also fit keys that were swallowed, so this shows that both pairs
        // really went through. The shifted j looks like a plain one because flags are not listed.
        EXPECT_THAT(fresh.keysMailGot(), ElementsAre(down(key::e), up(key::e), down(key::j), up(key::j)))
            << c.name;
    }
}

TEST_F(MailEngineIntakeTest, TheSystemsOwnKeysAndRepeatsOfKeysThatReachedMailPassUntouched) {
    rig.events.type({key::e}, true); // held down: the gate consumed it
    rig.scheduler.runUntilIdle();
    rig.fake.clearCallLog();
    // Mail must get this pair although the real e is still held down and was consumed.
    const auto pair = SyntheticKeys::events(rig.events, key::e, 0);
    ASSERT_TRUE(pair);
    rig.events.postToPid(rig.mail.pid(), pair->first);
    rig.events.postToPid(rig.mail.pid(), pair->second);
    rig.scheduler.runUntilIdle();
    EXPECT_THAT(rig.keysMailGot(), ElementsAre(down(key::e), up(key::e)));

    MailEngineRig compose(sim::MailScenario::defaultMail().composeWindow());
    ASSERT_TRUE(compose.engine->start());
    compose.events.type({key::a}, true);
    compose.scheduler.runUntilIdle();
    compose.fake.clearCallLog();
    // The third field marks this down as a repeat of the a above. Finding a place for the first a
    // may take a read; the repeat has to follow it without one.
    compose.events.type({key::a, 0, true}, true);
    compose.scheduler.runUntilIdle();
    EXPECT_THAT(compose.fake.callLog(), IsEmpty());
    EXPECT_THAT(compose.keysMailGot(), ElementsAre(down(key::a), down(key::a)));
    // This log was last cleared before the synthetic pair was posted, so it answers for that pair.
    EXPECT_THAT(rig.fake.callLog(), IsEmpty());
}

TEST_F(MailEngineIntakeTest, WithMailsProcessUnknownEveryKeyPassesAndNoFactIsRead) {
    sim::FakeWorkspace elsewhere;
    elsewhere.launch({777, "org.example.editor", "", false});
    // Everything but the workspace comes from the rig, so keys typed on the rig reach this engine
    // too, while the only application it can find is the editor.
    const MailEngine::Ports ports{
        rig.fake,   rig.scheduler, rig.scheduler,
        rig.events, elsewhere,     rig.layouts,
        rig.hid,    rig.mailState, fixtures::simulatedMailStrings(rig.fake, rig.scheduler),
        rig.files,  rig.system};
    const std::shared_ptr<MailEngine> engine = MailEngine::make(ports, rig.pickers);
    // Both engines share one event source. Left running, the rig's own engine would handle e as
    // well and hide what the new one does.
    rig.engine->stop();
    ASSERT_TRUE(engine->start());
    rig.fake.clearCallLog();
    rig.type(key::e);
    EXPECT_THAT(rig.fake.callLog(), IsEmpty());
    EXPECT_THAT(rig.keysMailGot(), ElementsAre(down(key::e), up(key::e)));
}

TEST_F(MailEngineIntakeTest, ASendTheSelfCheckTurnedOffReadsNoComposeWindowFacts) {
    constexpr std::uint16_t returnKey = 36;
    constexpr platform::EventFlags command = platform::EventFlag::command;
    struct Case {
        std::optional<SelfCheckReport> report;
        bool readsTheWindow;
    };
    SelfCheckReport sendOff;
    // Both chords typed below are covered: Return with command, and the same with shift.
    sendOff.disabled.emplace(Command::send, SelfCheckProblem::unknownMailLanguage());
    sendOff.disabled.emplace(Command::sendAndArchive, SelfCheckProblem::unknownMailLanguage());
    for (const Case& c : {Case{std::nullopt, true}, Case{sendOff, false}}) {
        MailEngineRig compose(sim::MailScenario::defaultMail().composeWindow());
        ASSERT_TRUE(compose.engine->start());
        compose.scheduler.runUntilIdle();
        // Without Mail's strings the send keys are Mail's own; the start's self-check taught them.
        compose.mailState.forget();
        // Set after the start has run to idle, so this report comes later than the start's own
        // self-check.
        compose.engine->setSelfCheckReport(c.report);
        for (const platform::EventFlags flags : {command, command | shiftFlag}) {
            compose.fake.clearCallLog();
            compose.type(returnKey, flags);
            bool readTheWindow = false;
            for (const sim::FakeAXCall& call : compose.fake.callLog()) {
                // A read of AXFocusedWindow stands for a look at the compose window; other calls
                // do not count.
                readTheWindow = readTheWindow || call.attribute == "AXFocusedWindow";
            }
            EXPECT_EQ(readTheWindow, c.readsTheWindow);
        }
        // Both chords end up in Mail whatever the report says, so the two cases differ in the
        // reads alone.
        EXPECT_THAT(compose.keysMailGot(),
                    ElementsAre(down(returnKey), up(returnKey), down(returnKey), up(returnKey)));
    }
}

TEST_F(MailEngineIntakeTest, TheHelpOverlayTakesTheNextKeyAndAShortcutStillReachesMail) {
    constexpr platform::EventFlags command = platform::EventFlag::command;
    rig.delegate->helpVisible = true;
    rig.type(key::e);
    rig.type(key::r, command);
    EXPECT_THAT(rig.delegate->events,
                ElementsAre("help took key " + std::to_string(key::e),
                            "help took key " + std::to_string(key::r) + ", on to Mail"));
    EXPECT_THAT(rig.keysMailGot(), ElementsAre(down(key::r), up(key::r)));
    // No outcome shows that e was spent on the overlay and did not also run as a Command.
    EXPECT_THAT(rig.delegate->outcomes, IsEmpty());
}

TEST_F(MailEngineIntakeTest, ThePrefixLegendIsShownReplacedAndWithdrawnWithTheGatesWaitingPrefix) {
    const platform::AbsoluteTime began = rig.scheduler.now();
    // Advances to a moment counted in seconds from `began`, then acts. Calls have to come in
    // rising order of time.
    const auto at = [&](double seconds, std::function<void()> act) {
        rig.scheduler.runUntil(began + seconds);
        act();
    };
    // g, then i within the wait: Go to Inbox, and the legend goes.
    at(0, [&] { rig.typeAhead(key::g); });
    at(0.5, [&] { rig.typeAhead(key::i); });
    // g again, held down and left to time out; its repeat notes the same prefix, reported once.
    at(1.0, [&] { rig.events.type({key::g}, true); });
    at(1.5, [&] { rig.events.type({key::g, 0, true}, true); });
    at(1.6, [&] { rig.events.type({key::g}, false); });
    // * just after g's deadline, before its legend went: the new prefix replaces it.
    at(2.005, [&] { rig.events.press({eight, shiftFlag}); });
    rig.scheduler.runUntil(began + 10);

    std::vector<std::string> seen;
    for (const std::optional<PrefixReport>& report : rig.delegate->prefixes) {
        // A legend with the wrong window frame loses its " over Mail" and fails the comparison
        // below.
        seen.push_back(
            report ? fmt::format("{} for {}s{}", report->key, report->timeout.inSeconds(),
                                 report->mailWindowFrame == frontWindowOnScreen(rig.mail) ? " over Mail" : "")
                   : "none");
    }
    // There is one entry for the second g despite its repeat, and no "none" between it and *,
    // since a replaced legend is not withdrawn first.
    EXPECT_THAT(
        seen, ElementsAre("g for 1s over Mail", "none", "g for 1s over Mail", "* for 1s over Mail", "none"));
}

TEST_F(MailEngineIntakeTest, TheFirstPrefixKeyAfterSlowKeysIsSwitchedWaitsAsTheSwitchSays) {
    // Half a second of Slow Keys doubles the wait and adds one more second.
    const struct {
        std::optional<PropertyList> parameters;
        const char* seen;
    } switches[] = {
        {PropertyList::Dictionary{{"HIDSlowKeysDelay", 500}}, "g for 2s"},
        {std::nullopt, "g for 1s"},
    };
    // One engine serves both rows, so the second also shows that the wait goes back to 1 s when
    // the setting is gone.
    for (const auto& slowKeys : switches) {
        rig.delegate->prefixes.clear();
        rig.hid.setHIDParameters(slowKeys.parameters);
        rig.typeAhead(key::g);
        rig.scheduler.runUntil(rig.scheduler.now() + 0.1);
        ASSERT_FALSE(rig.delegate->prefixes.empty());
        const std::optional<PrefixReport>& report = rig.delegate->prefixes.front();
        ASSERT_TRUE(report);
        EXPECT_EQ(fmt::format("{} for {}s", report->key, report->timeout.inSeconds()), slowKeys.seen);
        // 3 s outlasts both the 2 s and the 1 s wait, so no prefix is left over when the next row
        // types g.
        rig.scheduler.runUntil(rig.scheduler.now() + 3);
    }
}

// r, ⌘; and the snippet's name typed before the reply shows: the keys held with the chord go to the
// picker it opens, in order, and none reaches Mail.
TEST_F(MailEngineIntakeTest, KeysHeldAfterAPickerOpeningKeyReachThatPickerInOrder) {
    rig.typeAhead(key::r);
    rig.scheduler.runUntil(rig.scheduler.now() + 0.05);
    rig.events.press({key::semicolon, platform::EventFlag::command});
    // The four keys follow at 0.08, 0.11, 0.14 and 0.17 s after r, all before the scheduler is let
    // run to idle.
    for (const std::uint16_t letter : {sLetter, key::i, key::g, key::returnKey}) {
        rig.scheduler.runUntil(rig.scheduler.now() + 0.03);
        rig.typeAhead(letter);
    }
    rig.scheduler.runUntilIdle();
    ASSERT_TRUE(rig.pickers->isOpen(PickerKind::snippets()));
    std::string typed;
    for (const fixtures::FakePickers::TypedKey& handed : rig.pickers->typedKeys()) {
        typed += handed.input.character;
    }
    // Return arrives as "\r", so this one text proves that each key came once and in order.
    EXPECT_EQ(typed, "sig\r");
    EXPECT_THAT(rig.keysMailGot(), IsEmpty());
}

} // namespace
} // namespace kestrova
