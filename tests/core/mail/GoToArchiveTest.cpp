/*
 * Checks how the next step towards an account's Archive is chosen from a flat list of sidebar
 * rows, each with a depth. The account comes from the labels of the selection or, without usable
 * labels, from the sidebar itself, and its Archive is looked for directly beneath it. The answer
 * is a row to select, a row to expand or not found, and a path chosen by the user can serve as
 * fallback. The mailbox and section titles it compares with come from Mail's strings.
 */
#include "core/mail/GoToArchive.hpp"

#include "support/core/mail/MailboxSidebarPrinting.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Rows = std::vector<MailboxSidebarRow>;
using Labels = std::vector<std::optional<std::string>>;
using Path = std::optional<std::vector<std::string>>;

// The section titles are needed to tell "Favorites" and "Smart Mailboxes" from accounts, which sit
// at depth 0 as well.
const GoToArchive::Names archiveNames{"Archive", {"Favorites", "Smart Mailboxes"}, "All Inboxes"};

/// Favorites, All Inboxes with both inboxes, then the iCloud and Work accounts, each with an
/// Archive, Work's Archive inside a folder too.
const Rows sidebar{
    sidebarRow("Favorites", 0, true),        // 0
    sidebarRow("All Inboxes", 1, true),      // 1
    sidebarRow("iCloud", 2),                 // 2
    sidebarRow("Work", 2),                   // 3
    sidebarRow("Smart Mailboxes", 0, false), // 4
    sidebarRow("iCloud", 0, true),           // 5
    sidebarRow("Inbox", 1),                  // 6
    sidebarRow("Archive\u2026", 1),          // 7
    sidebarRow("Work", 0, true),             // 8
    sidebarRow("Inbox", 1),                  // 9
    sidebarRow("Projects", 1, true),         // 10
    sidebarRow("Archive", 2),                // 11
    sidebarRow("Archive", 1),                // 12
};

// Takes the rows by value, so the shared sidebar stays unselected for the other cases.
Rows withSelected(Rows rows, std::size_t index) {
    rows[index].selected = true;
    return rows;
}

// A label may name the account after a dash or hyphen, or alone. "iCloud" leads to the account at
// row 5, not its inbox at row 2, and on to row 7, whose trailing ellipsis is ignored in the match.
// Labels for two accounts settle nothing, leaving the chosen path. An empty label list means no
// selection, whereas absent or empty labels send the search to the selected row: row 3 under All
// Inboxes stands for Work and gives row 12.
TEST(GoToArchive, FindsTheAccountOfTheSelection) {
    const struct {
        const char* what;
        Rows rows;
        Labels labels;
        Path chosen;
        MailboxSidebarStep expected;
    } cases[] = {
        {"label names the account", sidebar, {"Inbox \u2013 Work"}, {}, select(12)},
        {"hyphen separator and the account alone", sidebar, {"Inbox - iCloud", "iCloud"}, {}, select(7)},
        {"labels name two accounts", sidebar, {"Inbox \u2013 Work", "Inbox \u2013 iCloud"}, {}, notFound},
        {"two accounts fall back to the chosen path",
         sidebar,
         {"Inbox \u2014 Work", "Inbox \u2014 iCloud"},
         Path{{"iCloud", "Inbox"}},
         select(6)},
        {"a section is never an account", sidebar, {"Favorites"}, {}, notFound},
        {"nothing selected tries only the chosen path",
         sidebar,
         {},
         Path{{"Work", "Projects", "Archive"}},
         select(11)},
        {"no labels: the sidebar's selected row",
         withSelected(sidebar, 9),
         {std::nullopt, ""},
         {},
         select(12)},
        {"no labels: an inbox under All Inboxes", withSelected(sidebar, 3), {std::nullopt}, {}, select(12)},
        {"no labels, no clue among two accounts", sidebar, {std::nullopt}, {}, notFound},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(GoToArchive::step(example.rows, example.labels, archiveNames, example.chosen, {}),
                  example.expected)
            << example.what;
    }
}

// With no other clue, a lone account is used; the Smart Mailboxes section does not count as a
// second one. A collapsed account, or one with neither children nor a known state, must be
// expanded before its Archive can be seen. The skip set holds rows already expanded, so a caller
// that repeats the step gets not found instead of the same expansion again. An Archive at depth 2
// belongs to a folder and is passed over.
TEST(GoToArchive, OpensTheAccountAndLooksOnlyOneLevelDown) {
    const Rows collapsed{sidebarRow("Smart Mailboxes", 0), sidebarRow("Work", 0, false)};
    const Rows unknownState{sidebarRow("Work", 0)};
    const Rows folderOnly{sidebarRow("Work", 0, true), sidebarRow("Old", 1, true), sidebarRow("Archive", 2)};
    const Path chosen{{"Saved"}};
    const Rows withChosen{sidebarRow("Work", 0, true), sidebarRow("Inbox", 1), sidebarRow("Saved", 0)};
    const struct {
        const char* what;
        Rows rows;
        std::set<std::size_t> skip;
        Path chosen;
        MailboxSidebarStep expected;
    } cases[] = {
        {"the only account is collapsed", collapsed, {}, {}, expand(1)},
        {"already expanded once", collapsed, {1}, {}, notFound},
        {"no disclosure state and no children", unknownState, {}, {}, expand(0)},
        {"an Archive inside a folder is not taken", folderOnly, {}, {}, notFound},
        {"open account without Archive tries the chosen path", withChosen, {}, chosen, select(2)},
    };
    for (const auto& example : cases) {
        EXPECT_EQ(GoToArchive::step(example.rows, {std::nullopt}, archiveNames, example.chosen, example.skip),
                  example.expected)
            << example.what;
    }
}

// The archive title and both section titles are required, and lacking one gives no names at all;
// only the All Inboxes title may be absent. A title of just a space and an ellipsis counts as
// missing.
TEST(GoToArchive, NamesNeedTheArchiveAndSectionTitles) {
    MailStrings strings{"en",
                        {{MailString::archiveMailbox, "Archive"},
                         {MailString::favoritesSection, "Favorites"},
                         {MailString::smartMailboxesSection, "Smart Mailboxes"}},
                        {}};
    EXPECT_EQ(GoToArchive::Names::from(strings),
              (GoToArchive::Names{"Archive", {"Favorites", "Smart Mailboxes"}, std::nullopt}));
    strings.values[MailString::allInboxes] = "All Inboxes";
    EXPECT_EQ(GoToArchive::Names::from(strings)->allInboxes, "All Inboxes");
    strings.values[MailString::smartMailboxesSection] = " \u2026";
    EXPECT_EQ(GoToArchive::Names::from(strings), std::nullopt);
    strings.values.erase(MailString::smartMailboxesSection);
    EXPECT_EQ(GoToArchive::Names::from(strings), std::nullopt);
}

} // namespace
} // namespace kestrova
