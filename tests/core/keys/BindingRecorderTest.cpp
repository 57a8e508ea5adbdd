/*
 * Checks how key presses are turned into a binding, one press at a time. Each call to record
 * answers that a binding is recorded, refused, or waiting for a second key. While it waits, the
 * first key is held in pendingPrefix, and the next press, whether accepted or refused, ends the
 * wait. A time-out ends it too, and here the tests call timeOut themselves instead of waiting on a
 * clock.
 */
#include "core/keys/BindingRecorder.hpp"

#include "support/core/keys/KeyPresses.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using R = BindingRefusal;
using RecorderStep = BindingRecorder::Step;

// The modifiers are judged before the key: "g" with Command is refused as Modified and does not
// start a wait. Shift is allowed where it shapes the character, as in "R" or "?", but refused with
// Return. Return and Escape are bindings by themselves, yet after a prefix they are refused as
// PrefixAlone, which names the prefix that was left without a second key.
TEST(BindingRecorder, TurnsPressesIntoBindings) {
    const struct {
        const char* name;
        // The presses all go to the same recorder, in order. In the case with "g", Control and
        // "i", then plain "i", the last press is recorded as "i" alone, which proves that the
        // refusal dropped the prefix.
        std::vector<KeyInput> presses;
        // One step is expected for each press. A combining mark is recorded when pressed alone but
        // refused as a second key: in Unicode it joins the character before it, so "g" followed by
        // U+0301 would read as one accented letter. An "e" that carries its own accent is accepted
        // after "g".
        std::vector<RecorderStep> steps;
        // The prefix still held after the last press. It is set only in the case that stops after
        // "g"; a finished sequence or a refusal must leave it empty.
        std::optional<std::string> pendingAfter;
    } cases[] = {
        {"letter", {press("j")}, {RecorderStep::recorded(KeyBinding::key("j"))}, std::nullopt},
        {"shifted letter keeps its case",
         {press("R", Modifiers::shift)},
         {RecorderStep::recorded(KeyBinding::key("R"))},
         std::nullopt},
        {"help key is not judged here",
         {press("?", Modifiers::shift)},
         {RecorderStep::recorded(KeyBinding::key("?"))},
         std::nullopt},
        {"prefix waits", {press("g")}, {RecorderStep::waitingForSecondKey("g")}, "g"},
        {"sequence",
         {press("g"), press("i")},
         {RecorderStep::waitingForSecondKey("g"), RecorderStep::recorded(KeyBinding::sequence("g", "i"))},
         std::nullopt},
        {"prefix key as second key",
         {press("*"), press("g")},
         {RecorderStep::waitingForSecondKey("*"), RecorderStep::recorded(KeyBinding::sequence("*", "g"))},
         std::nullopt},
        {"shifted second key",
         {press("g"), press("I", Modifiers::shift)},
         {RecorderStep::waitingForSecondKey("g"), RecorderStep::recorded(KeyBinding::sequence("g", "I"))},
         std::nullopt},
        {"Return", {press(returnCharacter)}, {RecorderStep::recorded(KeyBinding::returnKey())}, std::nullopt},
        {"Escape", {press(escapeCharacter)}, {RecorderStep::recorded(KeyBinding::escapeKey())}, std::nullopt},
        {"Return after a prefix",
         {press("g"), press(returnCharacter)},
         {RecorderStep::waitingForSecondKey("g"), RecorderStep::refused(R{R::PrefixAlone{"g"}})},
         std::nullopt},
        {"Escape after a prefix",
         {press("*"), press(escapeCharacter)},
         {RecorderStep::waitingForSecondKey("*"), RecorderStep::refused(R{R::PrefixAlone{"*"}})},
         std::nullopt},
        {"Return with Shift",
         {press(returnCharacter, Modifiers::shift)},
         {RecorderStep::refused(R{R::Modified{}})},
         std::nullopt},
        {"Escape with Command",
         {press(escapeCharacter, Modifiers::command)},
         {RecorderStep::refused(R{R::Modified{}})},
         std::nullopt},
        {"Option", {press("é", Modifiers::option)}, {RecorderStep::refused(R{R::Modified{}})}, std::nullopt},
        {"Fn", {press("j", Modifiers::function)}, {RecorderStep::refused(R{R::Modified{}})}, std::nullopt},
        {"prefix with Command",
         {press("g", Modifiers::command)},
         {RecorderStep::refused(R{R::Modified{}})},
         std::nullopt},
        {"modified second key drops the prefix",
         {press("g"), press("i", Modifiers::control), press("i")},
         {RecorderStep::waitingForSecondKey("g"), RecorderStep::refused(R{R::Modified{}}),
          RecorderStep::recorded(KeyBinding::key("i"))},
         std::nullopt},
        {"Tab", {press("\t")}, {RecorderStep::refused(R{R::Tab{}})}, std::nullopt},
        {"Tab as second key drops the prefix",
         {press("g"), press("\t")},
         {RecorderStep::waitingForSecondKey("g"), RecorderStep::refused(R{R::Tab{}})},
         std::nullopt},
        {"Space", {press(" ")}, {RecorderStep::refused(R{R::Space{}})}, std::nullopt},
        {"dead key", {press("")}, {RecorderStep::refused(R{R::DeadKey{}})}, std::nullopt},
        {"arrow", {press("\uF700")}, {RecorderStep::refused(R{R::Arrow{}})}, std::nullopt},
        {"control character", {press("\x01")}, {RecorderStep::refused(R{R::NotTyped{}})}, std::nullopt},
        {"combining accent as second key",
         {press("g"), press("\u0301")},
         {RecorderStep::waitingForSecondKey("g"), RecorderStep::refused(R{R::NotTyped{}})},
         std::nullopt},
        {"spacing vowel sign as second key",
         {press("g"), press("\u093E")},
         {RecorderStep::waitingForSecondKey("g"), RecorderStep::refused(R{R::NotTyped{}})},
         std::nullopt},
        {"enclosing mark as second key",
         {press("*"), press("\u20DD")},
         {RecorderStep::waitingForSecondKey("*"), RecorderStep::refused(R{R::NotTyped{}})},
         std::nullopt},
        {"accented letter as second key",
         {press("g"), press("e\u0301")},
         {RecorderStep::waitingForSecondKey("g"),
          RecorderStep::recorded(KeyBinding::sequence("g", "e\u0301"))},
         std::nullopt},
        {"combining accent alone",
         {press("\u0301")},
         {RecorderStep::recorded(KeyBinding::key("\u0301"))},
         std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Made anew for each case but outside the loop over presses, because the pending prefix
        // has to last from one press to the next and must not reach the next case.
        BindingRecorder recorder;
        std::vector<RecorderStep> steps;
        for (const KeyInput& input : testCase.presses) {
            steps.push_back(recorder.record(input));
        }
        EXPECT_EQ(steps, testCase.steps);
        EXPECT_EQ(recorder.pendingPrefix, testCase.pendingAfter);
    }
}

TEST(BindingRecorder, TimeOutRefusesAPendingPrefixOnce) {
    BindingRecorder recorder;
    // With nothing pending, a time-out is no event and gives nullopt, not a refusal.
    EXPECT_EQ(recorder.timeOut(), std::nullopt);

    recorder.record(press("g"));
    // The refusal is the same one that Return after a prefix gives, and it carries the prefix "g".
    EXPECT_EQ(recorder.timeOut(), RecorderStep::refused(R{R::PrefixAlone{"g"}}));
    // Comparing with a new recorder checks the whole state, not just pendingPrefix.
    EXPECT_EQ(recorder, BindingRecorder{});
    // A second time-out reports nothing, so one wait leads to one refusal at most.
    EXPECT_EQ(recorder.timeOut(), std::nullopt);

    // After a time-out the next key starts afresh.
    EXPECT_EQ(recorder.record(press("i")), RecorderStep::recorded(KeyBinding::key("i")));
}

} // namespace
} // namespace kestrova
