/*
 * Pins how a tree of menu nodes becomes a flat list of mailbox entries, and how an entry is later
 * found again and named. Each entry carries its raw title path, its index path into the menu and
 * the path to display, which collapse() shortens when a submenu repeats its own title. The display
 * path decides what counts as a duplicate and supplies the name in toasts. resolveIndex() guards
 * against the menu having changed since the indices were taken.
 */
#include "core/mail/MailboxList.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Titles = std::vector<std::string>;

// Enabled defaults to true; nullopt stands for a state that could not be told, which the tests
// keep apart from false.
MailboxMenuNode item(std::string title, std::optional<bool> enabled = true,
                     std::vector<MailboxMenuNode> children = {}) {
    return {std::move(title), enabled, std::move(children)};
}

std::vector<Titles> displayPaths(const std::vector<MailboxEntry>& entries) {
    std::vector<Titles> paths;
    for (const auto& entry : entries) {
        paths.push_back(entry.displayPath);
    }
    return paths;
}

// Without includeDisabled, just a known false drops a plain item: "Travel", whose state is
// unknown, stays.
TEST(MailboxListTest, PlainItemsFollowTheEnabledStateOnlyWithoutIncludeDisabled) {
    const std::vector<MailboxMenuNode> menu{item("Inbox"), item("Receipts", false),
                                            item("Travel", std::nullopt)};
    EXPECT_EQ(displayPaths(MailboxList::entries(menu, false)), (std::vector<Titles>{{"Inbox"}, {"Travel"}}));
    EXPECT_EQ(displayPaths(MailboxList::entries(menu, true)),
              (std::vector<Titles>{{"Inbox"}, {"Receipts"}, {"Travel"}}));
}

// "Work…" normalises to its parent's title, so the pair yields one entry. Its indices {1, 0} lead
// to the child, the item that can be chosen, while the display path drops the repeat and shows
// "Work".
TEST(MailboxListTest, SubmenuRepeatingItsTitleIsListedThroughThatChild) {
    const std::vector<MailboxMenuNode> menu{
        item("Inbox"),
        item("Work", true, {item("Work…"), item("Clients")}),
    };
    const auto entries = MailboxList::entries(menu, false);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].path, (Titles{"Work", "Work…"}));
    EXPECT_EQ(entries[1].indices, (std::vector<int>{1, 0}));
    EXPECT_EQ(entries[1].displayPath, (Titles{"Work"}));
    EXPECT_EQ(entries[1].name(), "Work");
    EXPECT_EQ(entries[2].path, (Titles{"Work", "Clients"}));
    EXPECT_EQ(entries[2].indices, (std::vector<int>{1, 1}));
}

// Unlike plain items, a submenu's own item needs a known true, and includeDisabled does not change
// that. Its children are listed either way.
TEST(MailboxListTest, SubmenuItemIsListedOnlyWhenKnownEnabled) {
    for (const std::optional<bool> state : {std::optional<bool>{false}, std::optional<bool>{}}) {
        const std::vector<MailboxMenuNode> menu{item("Projects", state, {item("Alpha"), item("Beta")})};
        EXPECT_EQ(displayPaths(MailboxList::entries(menu, true)),
                  (std::vector<Titles>{{"Projects", "Alpha"}, {"Projects", "Beta"}}));
    }
    const std::vector<MailboxMenuNode> enabled{item("Projects", true, {item("Alpha")})};
    EXPECT_EQ(displayPaths(MailboxList::entries(enabled, false)),
              (std::vector<Titles>{{"Projects"}, {"Projects", "Alpha"}}));
}

// "Sent" keeps index 3 although two blank items before it are left out, since indices must address
// the real menu. "Hidden" is lost with its blank parent.
TEST(MailboxListTest, BlankItemsHideTheirSubmenusButKeepTheirPositions) {
    const std::vector<MailboxMenuNode> menu{
        item("Inbox"),
        item(""),
        item(" \u00A0\t", true, {item("Hidden")}),
        item("Sent"),
    };
    const auto entries = MailboxList::entries(menu, true);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].path, (Titles{"Sent"}));
    EXPECT_EQ(entries[1].indices, (std::vector<int>{3}));
}

// "Archive" > "Archive" collapses to "Archive", so the plain item after it is a duplicate and is
// dropped. "Archive " survives because display paths are compared as written, trailing space
// included.
TEST(MailboxListTest, KeepsTheFirstOfEntriesShowingTheSamePath) {
    const std::vector<MailboxMenuNode> menu{
        item("Archive", true, {item("Archive")}),
        item("Archive"),
        item("Archive ", true, {item("2023")}),
    };
    const auto entries = MailboxList::entries(menu, false);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].indices, (std::vector<int>{0, 0}));
    EXPECT_EQ(entries[1].displayPath, (Titles{"Archive "}));
    EXPECT_EQ(entries[2].displayPath, (Titles{"Archive ", "2023"}));
}

TEST(MailboxListTest, WalksDeepSubmenusDepthFirst) {
    const std::vector<MailboxMenuNode> menu{
        item("A", true, {item("B", true, {item("C")}), item("D")}),
        item("E"),
    };
    EXPECT_EQ(displayPaths(MailboxList::entries(menu, false)),
              (std::vector<Titles>{{"A"}, {"A", "B"}, {"A", "B", "C"}, {"A", "D"}, {"E"}}));
}

// Titles are compared normalised but with exact case, and the earlier spelling is kept:
// "Projects", " Projects..." gives "Projects". Three equal titles lose just one.
TEST(MailboxListTest, CollapseDropsOnlyOneRepeatedLastTitle) {
    const std::pair<Titles, Titles> cases[] = {
        {{}, {}},
        {{"Inbox"}, {"Inbox"}},
        {{"A", "B"}, {"A", "B"}},
        {{"A", "B", "B"}, {"A", "B"}},
        {{"B", "B", "B"}, {"B", "B"}},
        {{"Projects", " Projects..."}, {"Projects"}},
        {{"Projects", "projects"}, {"Projects", "projects"}},
    };
    for (const auto& [path, shown] : cases) {
        EXPECT_EQ(MailboxList::collapse(path), shown) << ::testing::PrintToString(path);
    }
}

TEST(MailboxListTest, EntryWithoutDisplayPathShowsTheCollapsedPath) {
    EXPECT_EQ(MailboxEntry({"Work", "Work"}, {2, 0}).displayPath, (Titles{"Work"}));
    // A display path that is given stays as it is, even where collapsing would shorten it.
    EXPECT_EQ(MailboxEntry({"Work", "Work"}, {}, Titles{"Work", "Work"}).displayPath,
              (Titles{"Work", "Work"}));
    EXPECT_EQ(MailboxEntry({}, {}).name(), "");
}

// A hint holds if the title there is equal once normalised, so 3 and 4 are both accepted.
// Otherwise, including for 9 and -1, which are out of range, the search starts over and takes the
// first equal title, 3. It passes over "Archive (old)" at 1, which is accepted only when no equal
// title exists.
TEST(MailboxListTest, ResolveIndexTrustsAHintOnlyWhileItStillNamesTheTitle) {
    const Titles live{"Inbox", "Archive (old)", "Sent", "Archive…", "Archive"};
    EXPECT_EQ(MailboxList::resolveIndex("Archive", 3, live), 3u);
    EXPECT_EQ(MailboxList::resolveIndex("Archive", 4, live), 4u);
    EXPECT_EQ(MailboxList::resolveIndex("Archive", 2, live), 3u);
    EXPECT_EQ(MailboxList::resolveIndex("Archive", std::nullopt, live), 3u);
    EXPECT_EQ(MailboxList::resolveIndex("Archive", 9, live), 3u);
    EXPECT_EQ(MailboxList::resolveIndex("Archive", -1, live), 3u);
    EXPECT_EQ(MailboxList::resolveIndex("Archive", std::nullopt, {"Inbox", "Archive (old)"}), 1u);
    // A failed hint is not a fallback: index 0 is "Inbox", so nothing is returned.
    EXPECT_EQ(MailboxList::resolveIndex("Receipts", 0, live), std::nullopt);
}

// Toasts use the entry's name, the last title of its display path. An empty path gives an empty
// name and leaves the text ending in a space.
TEST(MailboxListTest, ToastsNameTheMailbox) {
    const MailboxEntry entry({"Work", "Clients"}, {1, 1});
    EXPECT_EQ(MailboxList::moveToast(entry), "Moved to Clients");
    EXPECT_EQ(MailboxList::copyToast(entry), "Copied to Clients");
    EXPECT_EQ(MailboxList::goToFailureToast(entry), "Can't go to Clients");
    EXPECT_EQ(MailboxList::moveToast(MailboxEntry({}, {})), "Moved to ");
}

} // namespace
} // namespace kestrova
