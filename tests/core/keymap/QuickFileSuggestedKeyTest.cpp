/*
 * Checks which digit is offered as the key of a new filing shortcut. Digits are tried from 1 to 9
 * and then 0. One that neither a filing shortcut nor a command uses is preferred; failing that,
 * the first one without a filing shortcut is offered even though a command has it. Only when
 * filing shortcuts hold all ten digits is there no suggestion.
 */
#include "core/keymap/QuickFileSuggestedKey.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

QuickFile quickFileOn(const std::string& key) {
    // The id is derived from the key, so shortcuts on different keys get different ids.
    return QuickFile{.id = "id-" + key,
                     .mailbox = {"Receipts"},
                     .mode = QuickFileMode::move,
                     .marksRead = false,
                     .flag = std::nullopt,
                     .key = KeyBinding::key(key),
                     .created = 1,
                     .stamp = SyncStamp{1, "mac"}};
}

std::vector<QuickFile> shortcuts(const std::vector<std::string>& keys) {
    std::vector<QuickFile> result;
    for (const std::string& key : keys) {
        result.push_back(quickFileOn(key));
    }
    return result;
}

// Gives `archive` these single keys, so that they are bound to a Command.
EffectiveKeymap keymapBinding(const std::vector<std::string>& keys,
                              const std::vector<QuickFile>& quickFiles) {
    KeyOverrides overrides;
    // With no keys the loop never touches the bindings, so archive gets no override.
    for (const std::string& key : keys) {
        overrides.bindings[Command::archive].push_back(KeyBinding::key(key));
    }
    return EffectiveKeymap(BaseKeymap::gmail, overrides, ReplyKey::reply, SendKey::send, quickFiles);
}

TEST(QuickFileSuggestedKey, OffersTheFirstFreeDigit) {
    const std::vector<std::string> allDigits{"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    const struct {
        const char* name;
        std::vector<std::string> shortcutKeys;
        std::vector<std::string> boundKeys;
        std::optional<std::string> expected;
    } cases[] = {
        {"nothing taken", {}, {}, "1"},
        {"skips shortcut keys and bound keys", {"1", "2"}, {"3"}, "4"},
        {"a shortcut's letter key plays no part", {"a"}, {}, "1"},
        {"0 comes last", {"1", "2", "3", "4", "5", "6", "7", "8", "9"}, {}, "0"},
        {"every digit bound: the first", {}, allDigits, "1"},
        {"every free digit bound: the first free", {"1"}, allDigits, "2"},
        {"every digit a shortcut's", allDigits, {}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::vector<QuickFile> quickFiles = shortcuts(testCase.shortcutKeys);
        // The cast gives both branches a common type; a KeyBinding and nullopt alone have none.
        const std::optional<KeyBinding> expected =
            testCase.expected ? std::optional<KeyBinding>(KeyBinding::key(*testCase.expected)) : std::nullopt;
        // The same shortcuts go in directly and through the keymap, so their keys count as taken
        // in both.
        EXPECT_EQ(QuickFileRules::suggestedKey(quickFiles, keymapBinding(testCase.boundKeys, quickFiles)),
                  expected);
    }
}

} // namespace
} // namespace kestrova
