/*
 * Runs an EventTap over simulated event services and a simulated scheduler, so that key presses,
 * disabled notices and the passing of time follow the test's own order. The fixture makes the tap
 * but leaves it uninstalled, and a test installs it before sending events. Sent events wait in the
 * scheduler until it runs; the handler then notes them in `seen`, and what it passes on arrives at
 * the target process. The tests compare these two records, and count the re-enabled callbacks to
 * follow the tap's own state.
 */
#include "engine/events/EventTap.hpp"

#include "core/keys/EventAge.hpp"
#include "engine/events/SyntheticKeys.hpp"
#include "platform/events/EventFlag.hpp"
#include "sim/events/FakeEventServices.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using platform::EventRef;
using platform::EventType;
using sim::FakeEventServices;
using ::testing::ElementsAre;
namespace type = platform::EventTypeCode;
namespace field = platform::EventField;

constexpr std::int32_t tappedPid = 501;
constexpr std::uint16_t keyA = 0;
// The handler swallows this key, so J turning up at the process means that no tap handled it.
constexpr std::uint16_t keyJ = 38;

// Works for modifier changes too: the one sent below was made with code 0 and reads as 0.
std::int64_t keyCodeOf(const EventRef& event) {
    return event->integerField(field::keyboardEventKeycode);
}

/// A tap whose handler swallows J and passes everything else, and notes what it saw.
struct EventTapTest : ::testing::Test {
    sim::SimScheduler scheduler;
    FakeEventServices services{scheduler, scheduler.mainQueue()};
    std::vector<std::string> seen;
    int reenabled = 0;
    // Declared last because its handler writes to `seen` and `reenabled` and it uses `services`:
    // they exist before it is made and are still there when it is destroyed.
    std::unique_ptr<EventTap> tap = makeTap();

    // Pressed keys go to the front process, so this is where `keysMailGot` looks for them.
    EventTapTest() { services.setFrontmost(tappedPid); }

    std::unique_ptr<EventTap> makeTap() {
        auto made =
            std::make_unique<EventTap>(services, [this](EventType eventType, EventRef event) -> EventRef {
                // A note reads like "down 125 tagged". Whatever is not a key-down is noted as
                // "up", so a modifier change that got here would show as an extra "up 0". A call
                // on another thread adds " off main" and fails the exact comparisons.
                seen.push_back(std::string(eventType == type::keyDown ? "down " : "up ") +
                               std::to_string(keyCodeOf(event)) +
                               (SyntheticKeys::isTagged(*event) ? " tagged" : "") +
                               (scheduler.isMainThread() ? "" : " off main"));
                // Returning null swallows the event; returning the event lets it go on to the
                // process.
                return keyCodeOf(event) == keyJ ? nullptr : event;
            });
        // The callback also comes after a successful install, so the count is already 1 once a tap
        // is in place.
        made->setOnReenabled([this] { ++reenabled; });
        return made;
    }
    // Lists the key codes of whatever was delivered, in order, with modifier changes among them.
    std::vector<std::int64_t> keysMailGot() const {
        std::vector<std::int64_t> codes;
        for (const EventRef& event : services.keysReceived(tappedPid)) {
            codes.push_back(keyCodeOf(event));
        }
        return codes;
    }
};

TEST_F(EventTapTest, ARefusedInstallLeavesItUninstalledAndALaterOneTriesAgain) {
    services.setRefusesTaps(true);
    EXPECT_FALSE(tap->install());
    EXPECT_FALSE(tap->isInstalled());
    // A refused install must not report the tap as enabled.
    EXPECT_EQ(reenabled, 0);

    services.setRefusesTaps(false);
    EXPECT_TRUE(tap->install());
    EXPECT_TRUE(tap->install()); // already installed: nothing more happens
    // Only the first successful install reports; the repeated one returns true without a second
    // callback or a second tap.
    EXPECT_EQ(reenabled, 1);
    EXPECT_EQ(services.liveTapCount(), 1u);
}

TEST_F(EventTapTest, TheHandlerSwallowsOrPassesKeysAndNeverSeesOtherEvents) {
    ASSERT_TRUE(tap->install());
    services.press({keyA});
    services.press({keyJ});
    // Sent past the handler's interest: it must not show up in `seen`, yet the process must still
    // get it.
    services.send(std::make_shared<platform::Event>(type::flagsChanged, platform::EventFlag::shift, 0));
    scheduler.runUntilIdle();
    EXPECT_THAT(seen, ElementsAre("down 0", "up 0", "down 38", "up 38"));
    EXPECT_EQ(services.keysReceived(tappedPid).size(), 3u); // A down and up, and the modifier change
    // The last 0 is the modifier change's key code, not a third A; J's down and up are absent
    // because they were swallowed.
    EXPECT_THAT(keysMailGot(), ElementsAre(keyA, keyA, 0));
}

TEST_F(EventTapTest, DisabledNoticesReEnableTheTapOnlyWhileInstalled) {
    ASSERT_TRUE(tap->install());
    struct Case {
        std::string what;
        std::function<void()> disable;
    };
    const std::vector<Case> cases{
        {"time-out", [&] { services.sendDisabledNotice(type::tapDisabledByTimeout); }},
        {"user input", [&] { services.sendDisabledNotice(type::tapDisabledByUserInput); }},
    };
    for (const Case& c : cases) {
        // Install has made the count 1, so the two cases take it from 1 to 2 and from 2 to 3.
        const int before = reenabled;
        c.disable();
        scheduler.runUntilIdle();
        EXPECT_EQ(reenabled, before + 1) << c.what;
        // Drops the notes of the case before, so that the comparison shows the tap handling keys
        // after this notice.
        seen.clear();
        services.press({keyA});
        scheduler.runUntilIdle();
        EXPECT_THAT(seen, ElementsAre("down 0", "up 0")) << c.what;
    }

    // The second call checks that uninstalling a tap that is not installed is harmless.
    tap->uninstall();
    tap->uninstall();
    services.sendDisabledNotice(type::tapDisabledByTimeout);
    services.press({keyJ});
    scheduler.runUntilIdle();
    // One for the install and two for the notices; the notice sent after uninstalling adds
    // nothing.
    EXPECT_EQ(reenabled, 3);
    EXPECT_THAT(keysMailGot().back(), keyJ); // no tap swallows it any more
}

TEST_F(EventTapTest, ATapWhoseCallbackIsTooSlowIsSwitchedOffAndComesBack) {
    // The callback below takes 2 simulated seconds against this limit of 1, which makes the
    // services switch the tap off. The fixture's own tap stays uninstalled here, so `slowTap`
    // alone handles the keys.
    services.setCallbackTimeLimit(1.0);
    bool slow = true;
    EventTap slowTap(services, [&](EventType, EventRef event) {
        if (slow) {
            scheduler.sleep(2.0);
        }
        return event;
    });
    int back = 0;
    slowTap.setOnReenabled([&] { ++back; });
    ASSERT_TRUE(slowTap.install());
    services.press({keyA});
    scheduler.runUntilIdle();
    EXPECT_EQ(back, 2); // installed, then re-enabled after the time-out notice
    slow = false;
    services.press({keyA});
    scheduler.runUntilIdle();
    // A callback within the limit brings no further notice, so the count stays where it was.
    EXPECT_EQ(back, 2);
    // Two presses of a down and an up each: the keys that met the slow callback were delivered as
    // well.
    EXPECT_EQ(services.keysReceived(tappedPid).size(), 4u);
}

TEST_F(EventTapTest, NoCallbackReachesATapThatIsGone) {
    ASSERT_TRUE(tap->install());
    services.press({keyJ});
    services.sendDisabledNotice(type::tapDisabledByTimeout);
    // The order matters: the key and the notice are queued while the tap is alive, and it goes
    // before the scheduler runs them.
    tap.reset(); // uninstalls: the queued key and notice must not reach it
    EXPECT_EQ(services.liveTapCount(), 0u);
    scheduler.runUntilIdle();
    EXPECT_TRUE(seen.empty());
    // J's down and up arrive because the handler that would have swallowed them is gone.
    EXPECT_THAT(keysMailGot(), ElementsAre(keyJ, keyJ));
}

TEST_F(EventTapTest, SyntheticKeysCarryTheTagAndExactFlagsThroughTheTapsToTheTarget) {
    ASSERT_TRUE(tap->install());
    services.setFrontmost(1); // posted keys go to their target, not the front process
    const auto keys = SyntheticKeys::events(services, 125, SyntheticKeys::arrowKeyFlags);
    ASSERT_TRUE(keys.has_value());
    for (const EventRef& event : {keys->first, keys->second}) {
        // Compared for equality, so an extra modifier bit fails as surely as a missing one.
        EXPECT_EQ(event->flags(), 0xA00000u);
        EXPECT_EQ(event->integerField(field::eventSourceUserData), SyntheticKeys::tag);
    }
    EXPECT_EQ(keys->first->type(), type::keyDown);
    EXPECT_EQ(keys->second->type(), type::keyUp);
    // Posting to a process still leads through the installed tap, which is why the handler sees
    // both events although another process is in front.
    services.postToPid(tappedPid, keys->first);
    services.postToPid(tappedPid, keys->second);
    scheduler.runUntilIdle();
    EXPECT_THAT(seen, ElementsAre("down 125 tagged", "up 125 tagged"));
    EXPECT_THAT(keysMailGot(), ElementsAre(125, 125));
    EXPECT_TRUE(SyntheticKeys::isTagged(*services.keysReceived(tappedPid).front()));
}

TEST_F(EventTapTest, KeyAgesComeOutRightOnAnyTimebase) {
    for (const platform::HostTimebase timebase :
         {platform::HostTimebase{1, 1}, platform::HostTimebase{125, 3}}) {
        // Must come before the tap is made, since a tap reads the timebase at its making. At 125/3
        // nanoseconds a tick, a quarter second is 6,000,000 ticks; taken for nanoseconds they
        // would give an age of 0.006 s.
        services.setTimebase(timebase);
        // Stays empty if the handler is not called, which the assertion below tells apart from an
        // age of zero.
        std::optional<double> age;
        // The handler may name `timed` inside its own initializer because it runs only later, when
        // the tap is complete.
        EventTap timed(services, [&](EventType, EventRef event) {
            const platform::HostTimebase read = timed.timebase();
            age = EventAge::seconds(event->timestamp(), scheduler.uptime().nanoseconds, read.numerator,
                                    read.denominator);
            return event;
        });
        ASSERT_TRUE(timed.install());
        // The main thread is busy for a quarter second when the key comes.
        scheduler.mainQueue()->async([&] { scheduler.sleep(0.25); });
        services.type({keyA}, true);
        scheduler.runUntilIdle();
        ASSERT_TRUE(age.has_value());
        EXPECT_NEAR(*age, 0.25, 1e-6) << timebase.numerator << "/" << timebase.denominator;
    }
}

TEST_F(EventTapTest, TheTimebaseIsReadOnceWhenTheTapIsMade) {
    services.setTimebase({125, 3});
    EventTap later(services, [](EventType, EventRef event) { return event; });
    services.setTimebase({1, 1});
    EXPECT_EQ(later.timebase(), (platform::HostTimebase{125, 3}));
    // The fixture made this tap before either change, so it holds the services' initial timebase.
    EXPECT_EQ(tap->timebase(), (platform::HostTimebase{1, 1}));
}

} // namespace
} // namespace kestrova
