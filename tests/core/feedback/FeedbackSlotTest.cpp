/*
 * Pins how one feedback slot decides what is on screen: a toast or a prefix legend, with further
 * toasts waiting behind it. A change of content raises the serial. Whoever shows a toast keeps
 * that serial and later passes it to expire, so a timer that outlived its toast finds a different
 * number and does nothing. The tests follow the serial step by step for this reason.
 */
#include "core/feedback/FeedbackSlot.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace kestrova {
namespace {

Toast toast(const std::string& text) {
    return Toast{text, std::nullopt, false, false};
}

// Wrapped in the optional that the slot itself holds, so it can be compared with current directly.
std::optional<FeedbackSlot::Content> showing(const std::string& text) {
    return FeedbackSlot::ShowsToast{toast(text)};
}

std::optional<FeedbackSlot::Content> legend(const std::string& prefix) {
    return FeedbackSlot::ShowsHUD{prefix};
}

TEST(FeedbackSlotTest, StartsEmpty) {
    const FeedbackSlot slot;
    EXPECT_FALSE(slot.current);
    EXPECT_EQ(slot.serial, 0);
    EXPECT_TRUE(slot.waiting.empty());
}

TEST(FeedbackSlotTest, QueuedToastsFollowOneAnotherAndStaleExpiriesDoNothing) {
    FeedbackSlot slot;
    // The first toast finds the slot empty and is shown at once as serial 1. The other two only
    // join the queue and leave the serial alone.
    slot.enqueue(toast("one"));
    slot.enqueue(toast("two"));
    slot.enqueue(toast("three"));
    EXPECT_EQ(slot.current, showing("one"));
    EXPECT_EQ(slot.serial, 1);
    EXPECT_EQ(slot.waiting.size(), 2U);

    slot.expire(1);
    EXPECT_EQ(slot.current, showing("two"));
    EXPECT_EQ(slot.serial, 2);

    const FeedbackSlot before = slot;
    // Serial 1 has already been replaced by 2. Comparing the whole slot shows that neither the
    // queue nor the serial moved.
    slot.expire(1);
    EXPECT_EQ(slot, before);

    slot.expire(2);
    EXPECT_EQ(slot.current, showing("three"));
    // Nothing waits any more, so the slot empties. That is a change too, hence serial 4 after
    // three toasts.
    slot.expire(3);
    EXPECT_FALSE(slot.current);
    EXPECT_EQ(slot.serial, 4);
}

TEST(FeedbackSlotTest, ShowReplacesAtOnceAndTheFirstToastsTimerFindsANewerSerial) {
    FeedbackSlot slot;
    slot.show(toast("first"));
    const int firstSerial = slot.serial;
    slot.show(toast("second"));
    EXPECT_EQ(slot.current, showing("second"));
    EXPECT_EQ(slot.serial, firstSerial + 1);

    slot.expire(firstSerial);
    EXPECT_EQ(slot.current, showing("second"));
}

// The replaced toast "one" is dropped and does not return to the queue; the one that was waiting
// keeps its turn.
TEST(FeedbackSlotTest, ShowKeepsTheWaitingToasts) {
    FeedbackSlot slot;
    slot.enqueue(toast("one"));
    slot.enqueue(toast("waits"));
    slot.show(toast("now"));
    EXPECT_EQ(slot.current, showing("now"));
    EXPECT_EQ(slot.waiting, std::vector{toast("waits")});
}

TEST(FeedbackSlotTest, LegendDropsTheShowingToastAndReleasesQueuedOnesWhenItEnds) {
    FeedbackSlot slot;
    slot.show(toast("lost"));
    // Unlike a queued toast, the one on screen is lost when the legend opens.
    slot.showHUD("g");
    EXPECT_EQ(slot.current, legend("g"));
    EXPECT_TRUE(slot.waiting.empty());
    EXPECT_EQ(slot.serial, 2);

    slot.enqueue(toast("waits"));
    EXPECT_EQ(slot.current, legend("g"));
    EXPECT_EQ(slot.serial, 2);

    // The serial matches, yet the legend stays: expiry applies to toasts, and a legend leaves
    // through endHUD.
    slot.expire(2);
    EXPECT_EQ(slot.current, legend("g"));

    slot.endHUD();
    EXPECT_EQ(slot.current, showing("waits"));
    EXPECT_EQ(slot.serial, 3);
}

TEST(FeedbackSlotTest, EndingTheLegendWithNothingQueuedEmptiesTheSlot) {
    FeedbackSlot slot;
    slot.showHUD("g");
    // A second legend replaces the first directly, so the serials run 1, 2, and 3 when it ends.
    slot.showHUD("*");
    EXPECT_EQ(slot.current, legend("*"));
    slot.endHUD();
    EXPECT_FALSE(slot.current);
    EXPECT_EQ(slot.serial, 3);
}

TEST(FeedbackSlotTest, OperationsThatDoNotApplyChangeNothing) {
    FeedbackSlot empty;
    empty.endHUD();
    // Zero equals the serial of a new slot, so a check of the number alone would accept it. The
    // empty slot must still keep serial 0.
    empty.expire(0);
    EXPECT_EQ(empty, FeedbackSlot{});

    FeedbackSlot showingToast;
    showingToast.show(toast("stays"));
    const FeedbackSlot before = showingToast;
    showingToast.endHUD();
    EXPECT_EQ(showingToast, before);
}

TEST(FeedbackSlotTest, ClearEmptiesTheQueueAndStillCountsAChange) {
    FeedbackSlot slot;
    slot.enqueue(toast("one"));
    slot.enqueue(toast("two"));
    slot.clear();
    EXPECT_FALSE(slot.current);
    EXPECT_TRUE(slot.waiting.empty());
    EXPECT_EQ(slot.serial, 2);

    // Clearing an empty slot raises the serial again, unlike expire and endHUD, which leave an
    // empty slot untouched.
    slot.clear();
    EXPECT_EQ(slot.serial, 3);
}

} // namespace
} // namespace kestrova
