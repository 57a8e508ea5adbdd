/*
 * Pins the text of each NotArchivedReason case, in the order allCases gives them, and checks that
 * reading a text back is an exact match.
 */
#include "core/commands/NotArchivedReason.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

TEST(NotArchivedReason, DecodesExactlyItsLoggedNames) {
    const std::array<std::string_view, 7> expected{
        "noOriginal",     "viewerNotFocused",   "archiveNotEnabled", "messageListNotFound",
        "selectionMoved", "archivePressFailed", "cancelled"};
    // Stops the test on a mismatch, because the loop below indexes allCases up to the expected
    // size.
    ASSERT_EQ(caseCount<NotArchivedReason>(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        EXPECT_EQ(rawValue(allCases<NotArchivedReason>()[index]), expected[index]);
        EXPECT_EQ(fromRawValue<NotArchivedReason>(expected[index]), allCases<NotArchivedReason>()[index]);
    }
    // A different letter case is enough for nullopt.
    for (const char* text : {"NoOriginal", "selectionmoved", "Cancelled", "timedOut", ""}) {
        EXPECT_EQ(fromRawValue<NotArchivedReason>(text), std::nullopt) << text;
    }
}

} // namespace
} // namespace kestrova
