#include "core/keys/BindingRecorder.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using R = BindingRefusal;
using Step = BindingRecorder::Step;

KeyInput press(std::string character, Modifiers modifiers = {}) {
    return KeyInput{.character = std::move(character), .modifiers = modifiers, .isRepeat = false};
}

const std::string returnCharacter = "\r";
const std::string escapeCharacter = "\x1B";

TEST(BindingRecorder, TurnsPressesIntoBindings) {
    const struct {
        const char* name;
        std::vector<KeyInput> presses;
        std::vector<Step> steps;
        std::optional<std::string> pendingAfter;
    } cases[] = {
        {"letter", {press("j")}, {Step::recorded(KeyBinding::key("j"))}, std::nullopt},
        {"shifted letter keeps its case",
         {press("R", Modifiers::shift)},
         {Step::recorded(KeyBinding::key("R"))},
         std::nullopt},
        {"help key is not judged here",
         {press("?", Modifiers::shift)},
         {Step::recorded(KeyBinding::key("?"))},
         std::nullopt},
        {"prefix waits", {press("g")}, {Step::waitingForSecondKey("g")}, "g"},
        {"sequence",
         {press("g"), press("i")},
         {Step::waitingForSecondKey("g"), Step::recorded(KeyBinding::sequence("g", "i"))},
         std::nullopt},
        {"prefix key as second key",
         {press("*"), press("g")},
         {Step::waitingForSecondKey("*"), Step::recorded(KeyBinding::sequence("*", "g"))},
         std::nullopt},
        {"shifted second key",
         {press("g"), press("I", Modifiers::shift)},
         {Step::waitingForSecondKey("g"), Step::recorded(KeyBinding::sequence("g", "I"))},
         std::nullopt},
        {"Return", {press(returnCharacter)}, {Step::recorded(KeyBinding::returnKey())}, std::nullopt},
        {"Escape", {press(escapeCharacter)}, {Step::recorded(KeyBinding::escapeKey())}, std::nullopt},
        {"Return after a prefix",
         {press("g"), press(returnCharacter)},
         {Step::waitingForSecondKey("g"), Step::refused(R{R::PrefixAlone{"g"}})},
         std::nullopt},
        {"Escape after a prefix",
         {press("*"), press(escapeCharacter)},
         {Step::waitingForSecondKey("*"), Step::refused(R{R::PrefixAlone{"*"}})},
         std::nullopt},
        {"Return with Shift",
         {press(returnCharacter, Modifiers::shift)},
         {Step::refused(R{R::Modified{}})},
         std::nullopt},
        {"Escape with Command",
         {press(escapeCharacter, Modifiers::command)},
         {Step::refused(R{R::Modified{}})},
         std::nullopt},
        {"Option", {press("é", Modifiers::option)}, {Step::refused(R{R::Modified{}})}, std::nullopt},
        {"Fn", {press("j", Modifiers::function)}, {Step::refused(R{R::Modified{}})}, std::nullopt},
        {"prefix with Command",
         {press("g", Modifiers::command)},
         {Step::refused(R{R::Modified{}})},
         std::nullopt},
        {"modified second key drops the prefix",
         {press("g"), press("i", Modifiers::control), press("i")},
         {Step::waitingForSecondKey("g"), Step::refused(R{R::Modified{}}),
          Step::recorded(KeyBinding::key("i"))},
         std::nullopt},
        {"Tab", {press("\t")}, {Step::refused(R{R::Tab{}})}, std::nullopt},
        {"Tab as second key drops the prefix",
         {press("g"), press("\t")},
         {Step::waitingForSecondKey("g"), Step::refused(R{R::Tab{}})},
         std::nullopt},
        {"Space", {press(" ")}, {Step::refused(R{R::Space{}})}, std::nullopt},
        {"dead key", {press("")}, {Step::refused(R{R::DeadKey{}})}, std::nullopt},
        {"arrow", {press("\uF700")}, {Step::refused(R{R::Arrow{}})}, std::nullopt},
        {"control character", {press("\x01")}, {Step::refused(R{R::NotTyped{}})}, std::nullopt},
        {"combining accent as second key",
         {press("g"), press("\u0301")},
         {Step::waitingForSecondKey("g"), Step::refused(R{R::NotTyped{}})},
         std::nullopt},
        {"spacing vowel sign as second key",
         {press("g"), press("\u093E")},
         {Step::waitingForSecondKey("g"), Step::refused(R{R::NotTyped{}})},
         std::nullopt},
        {"enclosing mark as second key",
         {press("*"), press("\u20DD")},
         {Step::waitingForSecondKey("*"), Step::refused(R{R::NotTyped{}})},
         std::nullopt},
        {"accented letter as second key",
         {press("g"), press("e\u0301")},
         {Step::waitingForSecondKey("g"), Step::recorded(KeyBinding::sequence("g", "e\u0301"))},
         std::nullopt},
        {"combining accent alone",
         {press("\u0301")},
         {Step::recorded(KeyBinding::key("\u0301"))},
         std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        BindingRecorder recorder;
        std::vector<Step> steps;
        for (const KeyInput& input : testCase.presses) {
            steps.push_back(recorder.record(input));
        }
        EXPECT_EQ(steps, testCase.steps);
        EXPECT_EQ(recorder.pendingPrefix, testCase.pendingAfter);
    }
}

TEST(BindingRecorder, TimeOutRefusesAPendingPrefixOnce) {
    BindingRecorder recorder;
    EXPECT_EQ(recorder.timeOut(), std::nullopt);

    recorder.record(press("g"));
    EXPECT_EQ(recorder.timeOut(), Step::refused(R{R::PrefixAlone{"g"}}));
    EXPECT_EQ(recorder, BindingRecorder{});
    EXPECT_EQ(recorder.timeOut(), std::nullopt);

    // After a time-out the next key starts afresh.
    EXPECT_EQ(recorder.record(press("i")), Step::recorded(KeyBinding::key("i")));
}

} // namespace
} // namespace kestrova
