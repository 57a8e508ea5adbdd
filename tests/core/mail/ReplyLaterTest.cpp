/*
 * Checks how the next sidebar step toward a flag colour's mailbox is chosen, how a colour is
 * labelled, and which menu item belongs to it. A step is worked out from the rows, the titles and
 * the rows to skip alone, and it answers with an index into those rows or with not found. The
 * tables therefore describe whole sidebars as plain lists.
 */
#include "core/mail/ReplyLater.hpp"

#include "support/core/mail/MailboxSidebarPrinting.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Rows = std::vector<MailboxSidebarRow>;

TEST(ReplyLater, StepsTowardTheColoursMailboxUnderFlagged) {
    // The list is flat, so only the level tells a child from a deeper row. Under Flagged at index
    // 1, level 0, the rows Red and Work at level 1 are children; Deeper at level 2 is not, so
    // asking for it selects Flagged itself.
    const Rows open{sidebarRow("Inbox", 0), sidebarRow("Flagged", 0, true), sidebarRow("Red", 1),
                    sidebarRow("Work", 1), sidebarRow("Deeper", 2)};
    // Stopping at the first Flagged would give expand(0). The search has to go on to the open one
    // at index 2, whose child Orange is at index 3.
    const Rows twoFlagged{sidebarRow("Flagged", 0, false), sidebarRow("Favorites", 0, true),
                          sidebarRow("Flagged", 1, true), sidebarRow("Orange", 2)};
    const Rows collapsed{sidebarRow("Flagged\u2026", 0, false), sidebarRow("Inbox", 0)};
    // Without a level at index 0, the Orange row after it cannot be taken for its child, so the
    // answer comes from the Flagged row at index 2.
    const Rows noLevel{sidebarRow("Flagged", std::nullopt), sidebarRow("Orange", 1),
                       sidebarRow("Flagged", 0)};
    const struct {
        const char* what;
        Rows rows;
        std::optional<std::string> color;
        // Indexes of rows that were expanded before. Without them a row that stays collapsed would
        // be answered with expand(0) again and again; with 0 in the set the step falls back to
        // select(0).
        std::set<std::size_t> skip;
        MailboxSidebarStep expected;
    } cases[] = {
        {"the renamed colour's child", open, "Work", {}, select(3)},
        {"a child two levels down is not the colour", open, "Deeper", {}, select(1)},
        {"the open second Flagged wins over expanding the first", twoFlagged, "Orange", {}, select(3)},
        {"collapsed Flagged is expanded", collapsed, "Orange", {}, expand(0)},
        {"expanded once already: Flagged itself", collapsed, "Orange", {0}, select(0)},
        {"no colour title: Flagged itself", collapsed, std::nullopt, {}, select(0)},
        {"a Flagged row without level is passed over", noLevel, "Orange", {}, expand(2)},
        {"no Flagged row", Rows{sidebarRow("Inbox", 0)}, "Orange", {}, notFound},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(ReplyLater::step(example.rows, "Flagged", example.color, example.skip), example.expected)
            << example.what;
    }
    EXPECT_EQ(ReplyLater::step(open, " ", "Red", {}), notFound) << "Mail's Flagged title is empty";
}

// Outer white space and a trailing ellipsis are dropped before the comparison, and a title with
// nothing left gives way to the English name. The comparison is case-sensitive, so "green" still
// gets "(Green)" added. A direction mark is ignored when comparing but stays in the label.
TEST(ReplyLater, LabelsAColourWithMailsTitleAndTheEnglishNameWhenTheyDiffer) {
    const struct {
        FlagColor color;
        std::optional<std::string> mailTitle;
        std::string label;
    } cases[] = {
        {FlagColor::orange, std::nullopt, "Orange"},
        {FlagColor::gray, "", "Gray"},
        {FlagColor::red, " \u2026 ", "Red"},
        {FlagColor::orange, "Work", "Work (Orange)"},
        {FlagColor::orange, "Orange", "Orange"},
        {FlagColor::orange, "  Orange... ", "Orange"},
        {FlagColor::blue, "\u200EBlue", "\u200EBlue"},
        {FlagColor::green, "green", "green (Green)"},
        {FlagColor::purple, "Lila\u2026", "Lila (Purple)"},
        {FlagColor::red, "<b>x</b>", "<b>x</b> (Red)"},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(ReplyLater::label(example.color, example.mailTitle), example.label)
            << example.mailTitle.value_or("(none)");
    }
}

TEST(ReplyLater, FlagMenuItemsSearchTheMessageMenuFirst) {
    EXPECT_EQ(menuItem(FlagColor::gray),
              MailMenuItemSpec("Mail.menuBar.messageMenu.flag.gray", "Mail.menuBar.messageMenu", false));
    EXPECT_EQ(ReplyLater::defaultColor, FlagColor::orange);
}

} // namespace
} // namespace kestrova
