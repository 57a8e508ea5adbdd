/*
 * Pins the title clean-up used for comparing Mail's titles and the sidebar row search that relies
 * on it. Normalising removes direction marks, turns no-break spaces into plain ones, composes
 * accents, trims, and drops one trailing ellipsis. The row search compares names in that form but
 * returns positions in the list as given.
 */
#include "core/mail/MailTitle.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kestrova {
namespace {

TEST(MailTitleNormalize, DropsMarksAndMakesNoBreakSpacesPlain) {
    // Accents are written as separate combining bytes (CC 81) in the input and as one composed
    // letter in the result, so both spellings compare equal.
    const struct {
        std::string title;
        std::string normalized;
    } cases[] = {
        {"\u200FArchive\u200F", "Archive"},
        {"\u2067\u0623\u0631\u0634\u0641\u2069", "\u0623\u0631\u0634\u0641"},
        {"Mark\u00A0as\u202FRead", "Mark as Read"},
        {"Archive\u2026", "Archive"},
        {"Archive\u200E\u2026", "Archive"}, // a mark hides no ellipsis
        {"Archive \u00A0...", "Archive"},
        {"Archive\u2026\u2026", "Archive\u2026"},
        {"\u202A\u202C", ""},
        {"\u200FE\xCC\x81le\xCC\x81ments envoye\xCC\x81s\u2026", "\xC3\x89l\xC3\xA9ments envoy\xC3\xA9s"},
        {" \n", ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MailTitle::normalize(testCase.title), testCase.normalized) << testCase.title;
    }
}

TEST(MailTitleNormalize, MarkSetsHoldExactlyTheNamedScalars) {
    EXPECT_EQ(MailTitle::bidiMarks().size(), 12u);
    EXPECT_TRUE(MailTitle::bidiMarks().contains(U'\u061C'));
    EXPECT_FALSE(MailTitle::bidiMarks().contains(U'\u200B')); // zero-width space is no mark
    EXPECT_EQ(MailTitle::noBreakSpaces(), (std::set<char32_t>{U'\u00A0', U'\u202F'}));
}

TEST(MailLayoutSidebarRow, FindsTheFirstRowWithTheNormalisedName) {
    // A row without a name still takes up a position. "Archive" gives 2 and not 3, because row 2
    // normalises to the same name and comes first, although row 3 is equal as written.
    const std::vector<std::optional<std::string>> rows{std::nullopt, "Favorites", "\u200FArchive\u2026",
                                                       "Archive"};
    const struct {
        std::string name;
        std::optional<std::size_t> row;
    } cases[] = {
        {"Archive", 2},
        {"Archive\u00A0", 2},
        {"Favorites...", 1},
        {"archive", std::nullopt}, // exact comparison
        {"Sent", std::nullopt},
        {"\u200E", std::nullopt},          // normalises to nothing
        {"Archive\xCC\x81", std::nullopt}, // an accent makes another name
        {"", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MailLayout::sidebarRow(testCase.name, rows), testCase.row) << testCase.name;
    }
    // A name that normalises to nothing finds no row, even where blank rows would equal it.
    const std::vector<std::optional<std::string>> blankRows{std::nullopt, "", " "};
    EXPECT_EQ(MailLayout::sidebarRow(" ", blankRows), std::nullopt);
}

} // namespace
} // namespace kestrova
