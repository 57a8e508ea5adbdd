/*
 * Tests the pure text functions behind the snippet body editor: placing the cursor marker,
 * enforcing the length limit, finding markers to tint and keeping a selection. Ranges are a start
 * and a length in UTF-16 units, whereas the limit counts characters as a reader sees them. The
 * functions return plans, ranges or verdicts, and the tests apply the edits themselves.
 */
#include "app/settings/BodyEditing.hpp"

#include <gtest/gtest.h>

namespace kestrova::BodyEditing {
namespace {

std::u16string repeated(std::u16string_view part, std::size_t count) {
    std::u16string text;
    for (std::size_t index = 0; index < count; ++index) {
        text += part;
    }
    return text;
}

// Each edit works on the result of the one before, so a plan must give ranges that are right at
// their turn and not all measured in the starting text.
std::u16string applyingAll(std::u16string text, const std::vector<Edit>& edits) {
    for (const Edit& edit : edits) {
        text = applying(text, edit);
    }
    return text;
}

// The selection is replaced by the marker and other markers go. In the third row, 11 and 3 select
// "def"; removing the marker ahead of it leaves "abc", so the new one starts at 3 and the caret
// lands at 3 + 8 = 11. A caret past the end is moved to the end.
TEST(BodyEditing, InsertCursorMarkerLeavesOneMarkerWhereTheSelectionWasAndTheCaretAfterIt) {
    static const struct {
        const char* name;
        std::u16string text;
        Range selection;
        std::u16string expected;
        std::size_t caret;
    } cases[] = {
        {"no marker, caret at 5", u"Hello world", {5, 0}, u"Hello{cursor} world", 13},
        {"a marker before the caret",
         u"{cursor}abcdefghijklmnopqrstuv",
         {20, 0},
         u"abcdefghijkl{cursor}mnopqrstuv",
         20},
        {"two markers elsewhere, three characters selected",
         u"ab{cursor}cdefgh{cursor}ij",
         {11, 3},
         u"abc{cursor}ghij",
         11},
        {"a selection over a marker keeps the text it did not select",
         u"abcde{cursor}fghijklmnop",
         {3, 12},
         u"abc{cursor}hijklmnop",
         11},
        {"a caret inside a marker", u"ab{cursor}cd", {5, 0}, u"ab{cursor}cd", 10},
        {"a caret past the end", u"abc", {9, 0}, u"abc{cursor}", 11},
        {"an empty body", u"", {0, 0}, u"{cursor}", 8},
        {"a marker with another case stays", u"{Cursor}x", {9, 0}, u"{Cursor}x{cursor}", 17},
    };
    for (const auto& c : cases) {
        const MarkerPlan plan = insertCursorMarker(c.text, c.selection);
        EXPECT_EQ(applyingAll(c.text, plan.edits), c.expected) << c.name;
        EXPECT_EQ(plan.caret, c.caret) << c.name;
    }
}

TEST(BodyEditing, TheLimitCountsCharactersAsTheStoreDoes) {
    const std::u16string full = repeated(u"e", 20000);
    const std::u16string oneShort = repeated(u"e", 19999);
    static const std::u16string thumbsUpMedium = u"\U0001F44D\U0001F3FD";
    // The rows refer to the long strings without copying them, so full and oneShort must outlive
    // the table.
    const struct {
        const char* name;
        const std::u16string& text;
        Edit edit;
        bool accepted;
    } cases[] = {
        {"one more letter at 20,000", full, {{20000, 0}, u"e"}, false},
        {"deleting at 20,000", full, {{19999, 1}, u""}, true},
        {"one character replaced by another", full, {{7, 1}, u"f"}, true},
        {"a letter with a combining accent counts once", oneShort, {{19999, 0}, u"e\u0301"}, true},
        {"an accent joins the last letter of a full body", full, {{20000, 0}, u"\u0301"}, true},
        {"an emoji with a skin tone counts once", oneShort, {{0, 0}, thumbsUpMedium}, true},
        {"an emoji with a skin tone on a full body", full, {{0, 0}, thumbsUpMedium}, false},
        {"a paste over a selection that stays at 20,000", full, {{100, 5}, u"abcde"}, true},
        {"a paste over a selection that passes 20,000", full, {{100, 5}, u"abcdef"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(accepts(c.text, c.edit), c.accepted) << c.name;
    }
}

// Case and inner spaces matter, and an unclosed marker is ignored. Two markers side by side stay
// two ranges.
TEST(BodyEditing, TintsTheFourMarkersExactlyAsWritten) {
    EXPECT_EQ(tintRanges(u"Hi {first_name}, {Cursor}{ cursor}{cursor} {date}{my_name}{cursor"),
              (std::vector<Range>{{3, 12}, {34, 8}, {43, 6}, {49, 9}}));
    EXPECT_EQ(tintRanges(u"{cursor}{cursor}"), (std::vector<Range>{{0, 8}, {8, 8}}));
}

// The selection ends at 3 + 4 = 7, which just fits a text of 7. With 6 it collapses to a caret at
// the end.
TEST(BodyEditing, AReplacedTextKeepsTheSelectionOnlyWhileItFits) {
    EXPECT_EQ(keptSelection({3, 4}, 7), (Range{3, 4}));
    EXPECT_EQ(keptSelection({3, 4}, 6), (Range{6, 0}));
}

} // namespace
} // namespace kestrova::BodyEditing
