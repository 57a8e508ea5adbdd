/*
 * Pins how a mailbox is reached in a sidebar whose rows are a flat list with outline levels.
 * step() looks at the rows as they stand and names one action: select a row, expand a row, or give
 * up. Expanding changes the rows, so the caller reads them again and passes the rows already
 * expanded as the skip set, which keeps the walk from looping. paths() rebuilds title paths from
 * the levels, and goToEntries() uses such paths to add sidebar mailboxes to those from the menu.
 */
#include "core/mail/MailboxSidebar.hpp"

#include "support/core/mail/MailboxSidebarPrinting.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace kestrova {

namespace {

using Titles = std::vector<std::string>;
using Rows = std::vector<MailboxSidebarRow>;

// An absent level or expanded state means it could not be read. The last field is false in all of
// these tests.
MailboxSidebarRow row(std::string name, std::optional<int> level,
                      std::optional<bool> expanded = std::nullopt) {
    return {std::move(name), level, expanded, false};
}

// The first three cases are one walk: expand row 1, then select row 2 once "Acme" shows, or give
// up if row 1 was expanded before and still reads as collapsed.
TEST(MailboxSidebarStep, DescendsTowardTheMailbox) {
    const Titles clientsAcme{"iCloud", "Clients", "Acme"};
    const struct {
        const char* what;
        // The path may begin at any row, not just a top one: "Work" is found at level 1 below
        // "Gmail". Each further title must then be a direct child, exactly one level deeper, so
        // "Acme" at level 2 does not count as a child of "iCloud" at level 0.
        Titles path;
        // When the expanded state is unknown, the next row decides. A deeper one, such as "Other"
        // at level 1 below "iCloud" at 0, shows the row is already open, so a missing child is a
        // dead end. A row at the same level, one without a level or the end of the list shows no
        // children, so expanding is worth a try.
        Rows rows;
        // Holds row indices. With both "Work" rows collapsed, the one at level 0 is expanded
        // first; once its index 2 is in the set, the one at level 1 gets its turn.
        std::set<std::size_t> skip;
        // Selecting beats expanding, whatever the depth: "Acme" at row 2 is chosen although a
        // shallower "Work" at row 3 could be expanded. Among starting rows the lower level goes
        // first, and those without a level come last, so "Work" at level 3 beats an earlier one
        // with none.
        MailboxSidebarStep expected;
    } cases[] = {
        {"a collapsed parent is expanded",
         clientsAcme,
         {row("iCloud", 0, true), row("Clients", 1, false)},
         {},
         expand(1)},
        {"once expanded the mailbox is selected",
         clientsAcme,
         {row("iCloud", 0, true), row("Clients", 1, true), row("Acme", 2)},
         {1},
         select(2)},
        {"a row expanded before is not expanded again",
         clientsAcme,
         {row("iCloud", 0, true), row("Clients", 1, false)},
         {1},
         notFound},
        {"an expanded row without the child is a dead end",
         clientsAcme,
         {row("iCloud", 0, true), row("Clients", 1, true), row("Other", 2)},
         {},
         notFound},
        {"only direct children count",
         {"iCloud", "Acme"},
         {row("iCloud", 0, true), row("Clients", 1, true), row("Acme", 2)},
         {},
         notFound},
        {"titles compare normalised",
         {" Archive\xE2\x80\xA6", "Old..."},
         {row("Archive ", 0, true), row("Old", 1)},
         {},
         select(1)},
        {"an empty path finds nothing", {}, {row("iCloud", 0)}, {}, notFound},
        {"a row without a level ends the scan",
         {"iCloud", "Acme"},
         {row("iCloud", 0, true), row("?", std::nullopt), row("Acme", 1)},
         {},
         notFound},
        {"a start without a level can only be selected",
         {"iCloud"},
         {row("iCloud", std::nullopt)},
         {},
         select(0)},
        {"a start without a level leads nowhere",
         {"iCloud", "Acme"},
         {row("iCloud", std::nullopt)},
         {},
         notFound},
        {"unknown state showing no children: expand",
         {"iCloud", "Acme"},
         {row("iCloud", 0), row("Gmail", 0)},
         {},
         expand(0)},
        {"unknown state as the last row: expand", {"iCloud", "Acme"}, {row("iCloud", 0)}, {}, expand(0)},
        {"unknown state before a row without level: expand",
         {"iCloud", "Acme"},
         {row("iCloud", 0), row("?", std::nullopt)},
         {},
         expand(0)},
        {"unknown state showing children: dead end",
         {"iCloud", "Acme"},
         {row("iCloud", 0), row("Other", 1)},
         {},
         notFound},
        {"the shallowest candidate expands first",
         {"Work", "Acme"},
         {row("Gmail", 0, true), row("Work", 1, false), row("Work", 0, false)},
         {},
         expand(2)},
        {"a skipped expansion gives way to the next",
         {"Work", "Acme"},
         {row("Gmail", 0, true), row("Work", 1, false), row("Work", 0, false)},
         {2},
         expand(1)},
        {"a deeper selection beats a shallower expansion",
         {"Work", "Acme"},
         {row("Gmail", 0, true), row("Work", 1, true), row("Acme", 2), row("Work", 0, false)},
         {},
         select(2)},
        {"rows without a level are tried last",
         {"Work"},
         {row("Work", std::nullopt), row("Work", 3)},
         {},
         select(1)},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MailboxSidebar::step(testCase.path, testCase.rows, testCase.skip), testCase.expected)
            << testCase.what;
    }
}

TEST(MailboxSidebarStep, SelectsByMailsTitleNormalisation) {
    // Row 1 loses its direction mark and ellipsis and its no-break space turns plain, so it equals
    // "Sent Messages" and wins over row 2, which is equal as written but comes later.
    const Rows rows{row("Inbox", 0), row("\xE2\x80\x8FSent\xC2\xA0Messages\xE2\x80\xA6", 1),
                    row("Sent Messages", 1)};
    EXPECT_EQ(MailboxSidebar::stepSelecting("Sent Messages", rows), select(1));
    EXPECT_EQ(MailboxSidebar::stepSelecting("Drafts", rows), notFound);
    EXPECT_EQ(MailboxSidebar::stepSelecting(" ", {row(" ", 0)}), notFound);
}

// Nullopt means the levels do not form an outline, while an empty list is the valid answer for no
// rows. A level may rise by one at most but fall by any amount: after "Acme" at 2, "Home" at 1
// goes back under "iCloud". One bad level voids the whole result.
TEST(MailboxSidebarPaths, FollowTheOutlineLevels) {
    const struct {
        const char* what;
        Rows rows;
        std::optional<std::vector<Titles>> expected;
    } cases[] = {
        {"nesting and returning",
         {row("iCloud", 0), row("Work", 1), row("Acme", 2), row("Home", 1), row("Gmail", 0)},
         std::vector<Titles>{
             {"iCloud"}, {"iCloud", "Work"}, {"iCloud", "Work", "Acme"}, {"iCloud", "Home"}, {"Gmail"}}},
        {"no rows", {}, std::vector<Titles>{}},
        {"a first row below the top", {row("Work", 1)}, std::nullopt},
        {"a jump of two levels", {row("iCloud", 0), row("Acme", 2)}, std::nullopt},
        {"a negative level", {row("iCloud", -1)}, std::nullopt},
        {"an unreadable level", {row("iCloud", 0), row("Work", std::nullopt)}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(MailboxSidebar::paths(testCase.rows), testCase.expected) << testCase.what;
    }
}

// The zeros merely give each title an index; they are not real menu positions.
MailboxEntry menuEntry(const Titles& path, const Titles& displayPath) {
    return MailboxEntry(path, std::vector<int>(path.size(), 0), displayPath);
}

// Indices stay empty because the row has no menu position. Passing the path as display path too
// prevents collapsing, so "Old" inside "Old" keeps both titles and stays distinct from its parent.
MailboxEntry sidebarEntry(const Titles& path) {
    return MailboxEntry(path, {}, path);
}

// In the third case "Projects" below "iCloud" is known by the menu's display path, and " Gmail" >
// "Archive" by the path left after removing "iCloud". " Gmail" itself is added, since the menu
// lists a mailbox inside it but not "Gmail" alone.
TEST(MailboxSidebarGoTo, AddsMailboxesOnlyTheSidebarShows) {
    const std::vector<MailboxEntry> menu{menuEntry({"Projects", "Projects"}, {"Projects"}),
                                         menuEntry({"Gmail", "Archive"}, {"Gmail", "Archive"})};
    const struct {
        const char* what;
        Rows sidebar;
        std::vector<MailboxEntry> added;
    } cases[] = {
        {"new nested rows are added in sidebar order, uncollapsed",
         {row("On My Mac", 0), row("Old", 1), row("Old", 2), row("Gmail", 0), row("Spam", 1)},
         {sidebarEntry({"On My Mac", "Old"}), sidebarEntry({"On My Mac", "Old", "Old"}),
          sidebarEntry({"Gmail", "Spam"})}},
        {"top rows and blank rows are never added",
         {row("On My Mac", 0), row(" \n", 1), row("Mailboxes", 0)},
         {}},
        {"a row known by its path, its display path or the path below its account is left out",
         {row("Gmail", 0), row("Archive\xE2\x80\xA6", 1), row("iCloud", 0), row("Projects", 1),
          row(" Gmail", 1), row("Archive", 2), row("Projects", 2)},
         {sidebarEntry({"iCloud", " Gmail"}), sidebarEntry({"iCloud", " Gmail", "Projects"})}},
        {"a repeated row is added once",
         {row("Local", 0), row("Old", 1), row("Local", 0), row("Old", 1)},
         {sidebarEntry({"Local", "Old"})}},
        {"rows without paths add nothing", {row("Old", 1)}, {}},
    };
    for (const auto& testCase : cases) {
        // Menu entries come first and unchanged, with additions after them. If the levels give no
        // paths, the result is the menu alone.
        std::vector<MailboxEntry> expected = menu;
        expected.insert(expected.end(), testCase.added.begin(), testCase.added.end());
        EXPECT_EQ(MailboxSidebar::goToEntries(menu, testCase.sidebar), expected) << testCase.what;
    }
}

} // namespace
} // namespace kestrova
