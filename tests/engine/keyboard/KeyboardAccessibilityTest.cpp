/*
 * Checks the two states that KeyboardAccessibility reports. The slow keys delay follows the HID
 * parameters at the moment of asking, while the VoiceOver state is stored at creation and changed
 * later by work on the main queue, so a test has to run the scheduler to see a change.
 */
#include "engine/keyboard/KeyboardAccessibility.hpp"

#include "sim/scheduler/SimScheduler.hpp"
#include "sim/system/FakeHIDSystem.hpp"
#include "sim/workspace/FakeWorkspace.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace kestrova {
namespace {

// Takes a property list, not a number, so that the cases can also pass values of the wrong type.
PropertyList parameters(PropertyList delay) {
    return PropertyList::Dictionary{{"HIDSlowKeysDelay", std::move(delay)}};
}

struct KeyboardAccessibilityTest : ::testing::Test {
    sim::SimScheduler scheduler;
    sim::FakeWorkspace workspace;
    sim::FakeHIDSystem hid;
};

TEST_F(KeyboardAccessibilityTest, SlowKeysDelaysComeFromTheHIDParametersAndOnlyFromIntegers) {
    struct Case {
        std::optional<PropertyList> parameters;
        double delay;
    };
    // Integers are milliseconds held between 0 and 5 seconds: 300 gives 0.3, 9000 gives 5.0 and
    // -20 gives 0. The low 32 bits of 2^40 are zero, so narrowing it before the limit would give 0
    // instead of 5. Strings, reals and booleans count as no delay.
    const std::vector<Case> cases{
        {parameters(300), 0.3},
        {parameters(9000), 5.0},
        {parameters(0), 0},
        {parameters(-20), 0},
        {parameters(std::int64_t{1} << 40), 5.0},
        {parameters("300"), 0},
        {parameters(300.0), 0},
        {parameters(true), 0},
        {PropertyList::Dictionary{{"HIDKeyRepeat", 300}}, 0},
        {PropertyList("not a dictionary"), 0},
        {std::nullopt, 0},
    };
    for (const Case& c : cases) {
        hid.setHIDParameters(c.parameters);
        const KeyboardAccessibility accessibility(workspace, hid, scheduler.mainQueue());
        EXPECT_DOUBLE_EQ(accessibility.slowKeysDelay().inSeconds(), c.delay);
    }
}

TEST_F(KeyboardAccessibilityTest, AChangedSlowKeysDelayCountsAtOnce) {
    hid.setHIDParameters(parameters(300));
    const KeyboardAccessibility accessibility(workspace, hid, scheduler.mainQueue());
    hid.setHIDParameters(parameters(1200));
    // The scheduler has not run since the change, so the new value cannot have come through a
    // queued notice.
    EXPECT_DOUBLE_EQ(accessibility.slowKeysDelay().inSeconds(), 1.2);
    hid.setHIDParameters(std::nullopt);
    EXPECT_DOUBLE_EQ(accessibility.slowKeysDelay().inSeconds(), 0);
}

TEST_F(KeyboardAccessibilityTest, VoiceOverChangesToldOnAnyThreadAreStoredOnTheMainQueue) {
    workspace.setVoiceOver(true);
    const KeyboardAccessibility accessibility(workspace, hid, scheduler.mainQueue());
    EXPECT_TRUE(accessibility.voiceOverRunning());
    EXPECT_EQ(scheduler.runUntilIdle(), 0u); // no notice at creation

    std::thread other([&] { workspace.setVoiceOver(false); });
    other.join();
    // The notice has been given once the thread is joined, but the stored value waits for the main
    // queue.
    EXPECT_TRUE(accessibility.voiceOverRunning());
    scheduler.runUntilIdle();
    EXPECT_FALSE(accessibility.voiceOverRunning());
}

TEST_F(KeyboardAccessibilityTest, WorkQueuedForAnObjectThatIsGoneDoesNothing) {
    auto accessibility = std::make_unique<KeyboardAccessibility>(workspace, hid, scheduler.mainQueue());
    workspace.setVoiceOver(true);
    // Goes while its update is still queued; running that must not touch the destroyed object.
    accessibility.reset();
    scheduler.runUntil(scheduler.now() + 20);
    workspace.setVoiceOver(false);
    // Zero jobs run means that the change above queued nothing: the observation ended with the
    // object.
    EXPECT_EQ(scheduler.runUntilIdle(), 0u);
}

} // namespace
} // namespace kestrova
