/*
 * Checks what the command palette lists, how its rows read and how a query ranks them. Small
 * builders make a CommandPalette on the Gmail keymap from chosen mailbox lists and recents. rows()
 * turns a query into rows, which many tests reduce to section, title and highlights before
 * comparing. The first word of a query also decides, through mailboxMode(), whether the mailboxes
 * to go to or those to file into take part. A blank query is a case of its own: recents come
 * first, then everything else.
 */
#include "core/palette/CommandPalette.hpp"

#include "core/commands/CommandCatalog.hpp"
#include "core/keymap/EffectiveKeymap.hpp"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace kestrova {

// GoogleTest finds this printer by argument-dependent lookup in the namespace of PaletteRow. It
// must therefore stay outside the unnamed namespace below, which that lookup does not search. The
// item and the keys are left out of the printed text.
void PrintTo(const PaletteRow& row, std::ostream* out) {
    *out << rawValue(row.section) << " / " << row.title;
    if (!row.highlights.empty()) {
        *out << " at";
        for (int position : row.highlights) {
            *out << ' ' << position;
        }
    }
    if (row.detail) {
        *out << " in " << *row.detail;
    }
}

namespace {

using Titles = std::vector<std::string>;

// Repeats index once for each level of the path. Two entries with the same names but different
// indexes are therefore unequal, which the tests use to stand for a mailbox that has changed its
// place in the menu.
MailboxEntry paletteMailbox(const Titles& displayPath, int index = 0) {
    return MailboxEntry(displayPath, std::vector<int>(displayPath.size(), index), displayPath);
}

// Lists left out are empty, as they are before mailboxes have loaded. goTo feeds the "Go to" rows
// and fileTo the "Move to" and "Copy to" rows, so a test of filing has to pass the second list.
CommandPalette palette(const std::vector<MailboxEntry>& goTo = {},
                       const std::vector<MailboxEntry>& fileTo = {},
                       const std::vector<PaletteItem>& recents = {}) {
    return CommandPalette(EffectiveKeymap::gmail(), nullptr, goTo, fileTo, recents);
}

/// Section and title of each row, the shape most expectations need.
struct Shown {
    PaletteSection section;
    std::string title;
    std::vector<int> highlights;

    // Compares highlights too, so an expected row must give the exact matched positions and not
    // just the title.
    bool operator==(const Shown&) const = default;
    // As a friend defined in the class, this is found by GoogleTest although Shown is in an
    // unnamed namespace. It prints how many highlights there are, not where they are.
    friend void PrintTo(const Shown& shown, std::ostream* out) {
        *out << rawValue(shown.section) << " / " << shown.title << " (" << shown.highlights.size()
             << " highlights)";
    }
};

// Keeps the order of the rows, which is what the ranking tests compare. Item, detail and keys are
// dropped, so tests that care about those look at the PaletteRow itself.
std::vector<Shown> shown(const std::vector<PaletteRow>& rows) {
    std::vector<Shown> result;
    for (const PaletteRow& row : rows) {
        result.push_back({row.section, row.title, row.highlights});
    }
    return result;
}

TEST(CommandPaletteCandidates, ListThirtySevenCommandsWithTheirWords) {
    const struct {
        Command command;
        std::string title;
        std::vector<std::string> words;
    } table[] = {
        {Command::next, "Next message", {"down"}},
        {Command::previous, "Previous message", {"up"}},
        {Command::nextInConversation, "Next message in the conversation", {"down"}},
        {Command::previousInConversation, "Previous message in the conversation", {"up"}},
        {Command::openMessage, "Open message (focus the reading pane)", {}},
        {Command::returnToList, "Back to the message list", {}},
        {Command::expandConversations, "Expand all conversations", {"thread"}},
        {Command::collapseConversations, "Collapse all conversations", {"thread"}},
        {Command::search, "Search", {"find"}},
        {Command::archive, "Archive", {"done"}},
        {Command::archiveThenPrevious, "Archive, then go to the newer message", {"done"}},
        {Command::trash, "Delete", {"trash", "bin", "remove"}},
        {Command::junk, "Mark as junk", {"spam"}},
        {Command::toggleFlag, "Flag / unflag", {"star"}},
        {Command::markRead, "Mark as read", {"seen"}},
        {Command::markUnread, "Mark as unread", {"seen"}},
        {Command::toggleMute, "Mute / unmute", {"silence", "ignore"}},
        {Command::snooze, "Snooze\xE2\x80\xA6", {"remind", "later"}},
        {Command::unsubscribeAndBlock, "Unsubscribe & Block (and archive their mail)", {}},
        {Command::undo, "Undo", {}},
        {Command::reply, "Reply", {}},
        {Command::replyAll, "Reply all", {}},
        {Command::forward, "Forward", {}},
        {Command::replyLater, "Reply later (set aside)", {"flag", "aside", "hey"}},
        {Command::goToInbox, "Go to All Inboxes", {}},
        {Command::goToFlagged, "Go to Flagged", {"starred"}},
        {Command::goToSent, "Go to All Sent", {}},
        {Command::goToDrafts, "Go to All Drafts", {}},
        {Command::goToRemindMe, "Go to Remind Me", {"snoozed"}},
        {Command::goToArchive, "Go to Archive (All Mail on Gmail accounts)", {"all", "mail"}},
        {Command::goToReplyLater, "Go to Reply Later", {"flag", "aside", "hey"}},
        {Command::goToMailbox, "Go to mailbox\xE2\x80\xA6", {"label", "folder"}},
        {Command::selectAll, "Select all", {}},
        {Command::deselectAll, "Deselect all", {}},
        {Command::compose, "New message", {"write", "compose"}},
        {Command::getNewMail, "Get new mail", {"refresh", "sync", "check"}},
        {Command::showHelp, "Show or hide this help", {"keyboard", "shortcuts", "cheat", "sheet"}},
    };
    std::vector<Command> listed;
    for (const auto& row : table) {
        listed.push_back(row.command);
        EXPECT_EQ(CommandCatalog::title(row.command), row.title);
        EXPECT_EQ(CommandPalette::searchWords(row.command), row.words) << row.title;
    }
    EXPECT_EQ(CommandPalette::listedCommands(), listed);
    // These commands have no search words, and the table above does not list them. moveTo still
    // reaches the palette, but as a PaletteAction.
    for (Command unlisted : {Command::moveTo, Command::send, Command::insertSnippet, Command::quickFile}) {
        EXPECT_TRUE(CommandPalette::searchWords(unlisted).empty());
    }
}

TEST(CommandPaletteCandidates, DescribeTheActions) {
    const struct {
        PaletteAction action;
        std::string raw;
        std::string title;
        // The Command behind the action, where there is one. openSettings has none, and its row
        // carries no key caps.
        std::optional<Command> command;
        std::vector<std::string> words;
    } table[] = {
        {PaletteAction::moveTo,
         "moveTo",
         "Move to\xE2\x80\xA6",
         Command::moveTo,
         {"file", "folder", "mailbox"}},
        {PaletteAction::copyTo, "copyTo", "Copy to\xE2\x80\xA6", Command::copyTo, {"label", "mailbox"}},
        {PaletteAction::copyMessageLink,
         "copyMessageLink",
         "Copy Message Link",
         Command::copyMessageLink,
         {"url", "share"}},
        {PaletteAction::openSettings,
         "openSettings",
         "Kestrova Settings\xE2\x80\xA6",
         std::nullopt,
         {"settings", "preferences", "options", "configure", "keymap"}},
    };
    // Makes a new PaletteAction fail here until it has a row, since the loop below checks only
    // what the table holds.
    ASSERT_EQ(std::size(table), allCases<PaletteAction>().size());
    for (const auto& row : table) {
        EXPECT_EQ(rawValue(row.action), row.raw);
        EXPECT_EQ(fromRawValue<PaletteAction>(row.raw), row.action);
        EXPECT_EQ(title(row.action), row.title);
        EXPECT_EQ(command(row.action), row.command);
        EXPECT_EQ(CommandPalette::searchWords(row.action), row.words);
    }
    // Raw names are matched with their case, so "MoveTo" does not stand for moveTo.
    EXPECT_EQ(fromRawValue<PaletteAction>("MoveTo"), std::nullopt);
}

TEST(CommandPaletteCandidates, MailboxRowsShowNameAndParents) {
    // Three depths of path: a top-level mailbox, one with two parents, and an empty path. The last
    // element becomes the title and the parents become the detail. With no parents there is no
    // detail, and an empty path leaves just "Go to " with nothing after it.
    const std::vector<MailboxEntry> entries{paletteMailbox({"Inbox"}),
                                            paletteMailbox({"Work", "Clients", "Acme"}), paletteMailbox({})};
    const std::vector<PaletteRow> rows = palette(entries).rows("");
    std::vector<PaletteRow> mailboxRows;
    // An empty query also returns commands and actions, so the mailbox rows are picked out before
    // the comparison.
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(mailboxRows),
                 [](const PaletteRow& row) { return row.section == PaletteSection::mailboxes; });
    const std::vector<PaletteRow> expected{
        {PaletteItem::mailbox(entries[0], MailboxPickerMode::goTo),
         PaletteSection::mailboxes,
         "Go to Inbox",
         {},
         std::nullopt,
         {}},
        {PaletteItem::mailbox(entries[1], MailboxPickerMode::goTo),
         PaletteSection::mailboxes,
         "Go to Acme",
         {},
         "Work \xE2\x96\xB8 Clients",
         {}},
        {PaletteItem::mailbox(entries[2], MailboxPickerMode::goTo),
         PaletteSection::mailboxes,
         "Go to ",
         {},
         std::nullopt,
         {}},
    };
    EXPECT_EQ(mailboxRows, expected);
    EXPECT_EQ(CommandPalette::mailboxTitle(entries[1], MailboxPickerMode::copyTo), "Copy to Acme");
}

TEST(CommandPaletteCandidates, FillsMailboxModesOnlyWithMailboxesToOffer) {
    // Neither palette has mailboxes to go to. They differ only in the filing list, which is what
    // decides whether fill() has anything to offer.
    const CommandPalette loading = palette();
    const CommandPalette loaded = palette({}, {paletteMailbox({"Archive"})});
    const struct {
        PaletteAction action;
        std::optional<std::string> whileLoading;
        std::optional<std::string> loaded;
    } cases[] = {
        {PaletteAction::moveTo, std::nullopt, "move "},
        {PaletteAction::copyTo, std::nullopt, "copy "},
        {PaletteAction::copyMessageLink, std::nullopt, std::nullopt},
        {PaletteAction::openSettings, std::nullopt, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(loading.fill(testCase.action), testCase.whileLoading) << rawValue(testCase.action);
        EXPECT_EQ(loaded.fill(testCase.action), testCase.loaded) << rawValue(testCase.action);
    }
}

TEST(CommandPaletteCandidates, CommandRowsCarryTheirKeyCaps) {
    const std::vector<PaletteRow> rows = palette().rows("");
    const auto archive =
        std::find_if(rows.begin(), rows.end(), [](const PaletteRow& row) { return row.title == "Archive"; });
    ASSERT_NE(archive, rows.end());
    // Both keys bound to archive appear, in this order, each as its own cap.
    EXPECT_EQ(archive->keys, (std::vector<KeyLabel>{KeyLabel::plain("e"), KeyLabel::plain("]")}));
    const auto settings = std::find_if(rows.begin(), rows.end(), [](const PaletteRow& row) {
        return row.item == PaletteItem::action(PaletteAction::openSettings);
    });
    ASSERT_NE(settings, rows.end());
    EXPECT_TRUE(settings->keys.empty());
}

TEST(CommandPaletteItems, CompareTheWholePayload) {
    const MailboxEntry inbox = paletteMailbox({"Inbox"});
    // Each entry differs from another in one respect: the command, the kind of item, the mode of
    // the same mailbox, or the index of a mailbox with the same name.
    const std::vector<PaletteItem> distinct{
        PaletteItem::command(Command::archive),
        PaletteItem::command(Command::reply),
        PaletteItem::action(PaletteAction::moveTo),
        PaletteItem::mailbox(inbox, MailboxPickerMode::goTo),
        PaletteItem::mailbox(inbox, MailboxPickerMode::moveTo),
        PaletteItem::mailbox(paletteMailbox({"Inbox"}, 4), MailboxPickerMode::goTo)};
    // Compares every pair in both directions, 36 comparisons in all, of which only the 6 on the
    // diagonal may be equal.
    for (std::size_t left = 0; left < distinct.size(); ++left) {
        for (std::size_t right = 0; right < distinct.size(); ++right) {
            EXPECT_EQ(distinct[left] == distinct[right], left == right) << left << " " << right;
        }
    }
    // Equal items must have equal hashes or unordered containers would miss them. The second
    // mailbox is built afresh, so the hash has to depend on the contents and not on a shared
    // object.
    EXPECT_EQ(
        std::hash<PaletteItem>{}(PaletteItem::mailbox(inbox, MailboxPickerMode::goTo)),
        std::hash<PaletteItem>{}(PaletteItem::mailbox(paletteMailbox({"Inbox"}), MailboxPickerMode::goTo)));
}

// Short names that keep the tables below readable. The lambda in the mailbox mode test uses them
// as well.
const auto commands = PaletteSection::commands;
const auto mailboxes = PaletteSection::mailboxes;
const auto actions = PaletteSection::actions;

TEST(CommandPaletteRanking, RanksTypedKeysFuzzyMatchesWordsAndPaths) {
    const CommandPalette withMailboxes =
        palette({paletteMailbox({"Inbox"}), paletteMailbox({"Work", "Clients", "Acme"})});
    const struct {
        const char* what;
        std::string query;
        std::vector<Shown> leading; // the first rows, in order
    } cases[] = {
        {"a typed key leads its section",
         "e",
         {{commands, "Archive", {6}}, {commands, "Expand all conversations", {0}}}},
        {"the typed key compares as typed", "E", {{commands, "Expand all conversations", {0}}}},
        {"a sequence typed without blanks", "gi", {{commands, "Go to All Inboxes", {0, 10}}}},
        {"a sequence typed with blanks", " g i ", {{commands, "Go to All Inboxes", {0, 10}}}},
        {"a hit without a fuzzy match has no highlights", "*a", {{commands, "Select all", {}}}},
        {"a path-only match has no highlights", "clients acme", {{mailboxes, "Go to Acme", {}}}},
        {"a better mailbox group comes first",
         "go to inbox",
         {{mailboxes, "Go to Inbox", {0, 1, 3, 4, 6, 7, 8, 9, 10}},
          {commands, "Go to All Inboxes", {0, 1, 3, 4, 10, 11, 12, 13, 14}}}},
    };
    for (const auto& testCase : cases) {
        const std::vector<Shown> rows = shown(withMailboxes.rows(testCase.query));
        // Guards the iterator arithmetic below, which would run past the end if fewer rows came
        // back than expected.
        ASSERT_GE(rows.size(), testCase.leading.size()) << testCase.what;
        EXPECT_EQ(std::vector<Shown>(rows.begin(),
                                     rows.begin() + static_cast<std::ptrdiff_t>(testCase.leading.size())),
                  testCase.leading)
            << testCase.what;
    }
}

// Compares the whole result instead of its first rows, so a row that should not qualify makes the
// test fail too.
TEST(CommandPaletteRanking, GivesExactlyTheQualifyingRows) {
    const CommandPalette withMailboxes =
        palette({paletteMailbox({"Inbox"}), paletteMailbox({"Work", "Clients", "Acme"})});
    const struct {
        const char* what;
        std::string query;
        std::vector<Shown> rows;
    } cases[] = {
        {"a prefix of a sequence is no hit", "*", {}},
        {"a search word alone scores below every fuzzy match", "starred", {{commands, "Go to Flagged", {}}}},
        {"every query word must begin a word",
         "flag aside",
         {{commands, "Reply later (set aside)", {}}, {commands, "Go to Reply Later", {}}}},
        {"nothing qualifies", "qqq", {}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(shown(withMailboxes.rows(testCase.query)), testCase.rows) << testCase.what;
    }
}

TEST(CommandPaletteRanking, TiedSectionsShowInCaseOrder) {
    // "goto" scores 118 on every "Go to …" title, Command or mailbox.
    const std::vector<PaletteRow> rows = palette({paletteMailbox({"Inbox"})}).rows("goto");
    std::vector<PaletteSection> sections;
    for (const PaletteRow& row : rows) {
        // Records a section only where it changes. If the rows of one section were split, it would
        // appear twice and the comparison below would fail.
        if (sections.empty() || sections.back() != row.section) {
            sections.push_back(row.section);
        }
    }
    EXPECT_EQ(sections, (std::vector<PaletteSection>{commands, mailboxes}));
    EXPECT_EQ(rows.front().title, "Go to All Inboxes");
    EXPECT_EQ(rows[1].title, "Go to Flagged"); // equal scores keep catalogue order
}

TEST(CommandPaletteRanking, TheFirstWordPicksTheMailboxList) {
    // The same mailbox is in both lists, so the row's title and mode show which list was used. Its
    // name contains both "moves" and "archive", which lets "moves arch" find it as an ordinary
    // mailbox.
    const CommandPalette filing =
        palette({paletteMailbox({"Moves archive"})}, {paletteMailbox({"Moves archive"})});
    const struct {
        std::string query;
        MailboxPickerMode mode;
        std::string mailboxTitle;
    } cases[] = {
        {"move arch", MailboxPickerMode::moveTo, "Move to Moves archive"},
        {"Mo arch", MailboxPickerMode::moveTo, "Move to Moves archive"},
        {"m arch", MailboxPickerMode::goTo, "Go to Moves archive"},
        {"moves arch", MailboxPickerMode::goTo, "Go to Moves archive"},
        {" cop arch", MailboxPickerMode::copyTo, "Copy to Moves archive"},
        {"copy", MailboxPickerMode::copyTo, "Copy to Moves archive"},
        {"arch", MailboxPickerMode::goTo, "Go to Moves archive"},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(CommandPalette::mailboxMode(testCase.query), testCase.mode) << testCase.query;
        const std::vector<PaletteRow> rows = filing.rows(testCase.query);
        const auto first = std::find_if(rows.begin(), rows.end(),
                                        [](const PaletteRow& row) { return row.section == mailboxes; });
        // Must come before the two checks below, which dereference the iterator.
        ASSERT_NE(first, rows.end()) << testCase.query;
        EXPECT_EQ(first->title, testCase.mailboxTitle) << testCase.query;
        EXPECT_EQ(first->item.asMailbox()->mode, testCase.mode) << testCase.query;
    }
    EXPECT_EQ(CommandPalette::mailboxMode(""), MailboxPickerMode::goTo);
    // A first word that begins with a letter outside ASCII is handled as ordinary text and keeps
    // goTo.
    EXPECT_EQ(CommandPalette::mailboxMode("\xC3\xA7o"), MailboxPickerMode::goTo);
}

TEST(CommandPaletteRanking, EmptyQueryOffersRecentsThenEverything) {
    const MailboxEntry acme = paletteMailbox({"Work", "Clients", "Acme"});
    const std::vector<MailboxEntry> goTo{paletteMailbox({"Inbox"}), acme};
    // Walked from the front until three recents are found. Entries that are repeated or can't be
    // offered now are passed over without using up a place, so openSettings still becomes the
    // third although it is seventh in the list. reply comes too late and stays among the commands.
    const std::vector<PaletteItem> recents{
        PaletteItem::command(Command::archive),
        PaletteItem::mailbox(paletteMailbox({"Work", "Clients", "Acme"}, 7),
                             MailboxPickerMode::goTo),                           // moved in the menu
        PaletteItem::command(Command::archive),                                  // repeated
        PaletteItem::command(Command::send),                                     // not listed
        PaletteItem::mailbox(paletteMailbox({"Gone"}), MailboxPickerMode::goTo), // vanished
        PaletteItem::mailbox(acme, MailboxPickerMode::moveTo),                   // no filing list
        PaletteItem::action(PaletteAction::openSettings),
        PaletteItem::command(Command::reply), // the three places are taken
    };
    const CommandPalette withRecents = palette(goTo, {}, recents);
    const std::vector<PaletteRow> rows = withRecents.rows("");
    // Three recents, then 37 commands less Archive, two mailboxes less Acme, and four actions less
    // the settings: 43 rows. A row shown as recent is taken out of its own section.
    ASSERT_EQ(rows.size(), 3 + 36 + 1 + 3);
    EXPECT_EQ(shown({rows.begin(), rows.begin() + 3}),
              (std::vector<Shown>{{PaletteSection::recent, "Archive", {}},
                                  {PaletteSection::recent, "Go to Acme", {}},
                                  {PaletteSection::recent, "Kestrova Settings\xE2\x80\xA6", {}}}));
    // The recent was stored with index 7, but the row holds the entry with index 0 from goTo.
    // Recents are matched by their path and then replaced, so choosing the row uses the mailbox's
    // present place.
    EXPECT_EQ(rows[1].item, PaletteItem::mailbox(acme, MailboxPickerMode::goTo)); // the current list's entry
    EXPECT_EQ(rows[3].title, "Next message");
    // Archive is moved up into the recents, not copied there.
    EXPECT_EQ(
        std::count_if(rows.begin(), rows.end(), [](const PaletteRow& row) { return row.title == "Archive"; }),
        1);
    // The last four rows span two sections: the one mailbox that is not a recent, then the actions
    // without openSettings.
    EXPECT_EQ(shown({rows.end() - 4, rows.end()}), (std::vector<Shown>{{mailboxes, "Go to Inbox", {}},
                                                                       {actions, "Move to\xE2\x80\xA6", {}},
                                                                       {actions, "Copy to\xE2\x80\xA6", {}},
                                                                       {actions, "Copy Message Link", {}}}));
    // A query of nothing but blanks and tabs counts as empty and gives the same rows, recents
    // included.
    EXPECT_EQ(withRecents.rows(" \t"), rows);
}

} // namespace
} // namespace kestrova
