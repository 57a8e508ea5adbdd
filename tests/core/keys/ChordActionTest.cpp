/*
 * Pins down the fixed facts about each ChordAction: its order, raw name, title, default chord and
 * whether it is an only key. It also checks that raw names decode by exact match.
 */
#include "core/keys/ChordAction.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(ChordAction, ListsEachActionWithItsDefaults) {
    const struct {
        ChordAction action;
        std::string_view rawValue;
        std::string_view title;
        std::string_view defaultChord;
        bool isOnlyKey;
    } cases[] = {
        {ChordAction::send, "send", "Send", "⌘Return", true},
        {ChordAction::sendAndArchive, "sendAndArchive", "Send & Archive", "⌘⇧Return", true},
        {ChordAction::commandPalette, "commandPalette", "Command Palette", "⌘K", true},
        {ChordAction::snippetPicker, "snippetPicker", "Snippet Picker", "⌘;", true},
        {ChordAction::unsubscribeAndBlock, "unsubscribeAndBlock", "Unsubscribe & Block", "⌘U", false},
    };
    // The count must match before the loop indexes allCases() by table position; ASSERT stops the
    // test here when an action was added without a row.
    ASSERT_EQ(std::size(cases), caseCount<ChordAction>());
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto& testCase = cases[index];
        // Table order is part of the check: reordering the enum's cases fails even if their values
        // are right.
        EXPECT_EQ(allCases<ChordAction>()[index], testCase.action);
        EXPECT_EQ(rawValue(testCase.action), testCase.rawValue);
        EXPECT_EQ(title(testCase.action), testCase.title);
        EXPECT_EQ(defaultChord(testCase.action), KeyChord::parse(testCase.defaultChord));
        EXPECT_EQ(isOnlyKey(testCase.action), testCase.isOnlyKey);
    }
}

TEST(ChordAction, DecodesOnlyExactCaseNames) {
    EXPECT_EQ(fromRawValue<ChordAction>("unsubscribeAndBlock"), ChordAction::unsubscribeAndBlock);
    // A different capital, a trailing space and an empty string must each give nullopt, so
    // decoding neither trims nor folds case.
    for (const char* text : {"UnsubscribeAndBlock", "unsubscribeandblock", "Send", "send ", ""}) {
        EXPECT_EQ(fromRawValue<ChordAction>(text), std::nullopt) << text;
    }
}

} // namespace
} // namespace kestrova
