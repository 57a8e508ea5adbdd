/*
 * Ties each flag colour to its stored value and its display name, in the order of allCases, and
 * checks that reading a stored value back accepts only the exact lowercase spelling.
 */
#include "core/mail/FlagColor.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(FlagColor, ListsMailsColoursWithStoredAndDisplayNames) {
    const struct {
        FlagColor color;
        std::string_view rawValue;
        std::string_view name;
    } cases[] = {
        {FlagColor::red, "red", "Red"},          {FlagColor::orange, "orange", "Orange"},
        {FlagColor::yellow, "yellow", "Yellow"}, {FlagColor::green, "green", "Green"},
        {FlagColor::blue, "blue", "Blue"},       {FlagColor::purple, "purple", "Purple"},
        {FlagColor::gray, "gray", "Gray"},
    };
    // A colour added to the enum fails here until it gets a row. Stopping at this point also keeps
    // the loop from indexing past the end of allCases.
    ASSERT_EQ(std::size(cases), caseCount<FlagColor>());
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto& testCase = cases[index];
        EXPECT_EQ(allCases<FlagColor>()[index], testCase.color);
        EXPECT_EQ(rawValue(testCase.color), testCase.rawValue);
        EXPECT_EQ(fromRawValue<FlagColor>(testCase.rawValue), testCase.color);
        EXPECT_EQ(name(testCase.color), testCase.name);
    }
}

// Matching is exact, with no trimming or case folding, so a display name can't stand in for a
// stored value.
TEST(FlagColor, RefusesDisplayNamesAndOtherSpellings) {
    for (const char* text : {"Orange", "ORANGE", "grey", " red", ""}) {
        EXPECT_EQ(fromRawValue<FlagColor>(text), std::nullopt) << text;
    }
}

} // namespace
} // namespace kestrova
