/*
 * Covers the rules for filing shortcuts that need no stored state: their order, which keys they
 * may have, whether their mailbox is still listed, and the notes shown about them. The functions
 * are given all they work on as arguments, so the tables below pair inputs directly with results.
 * A refusal can come from the key itself or from a clash with the other shortcuts passed in, and
 * no refusal means the key may be used.
 */
#include "core/filing/QuickFileRules.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using R = BindingRefusal;

// Shortcuts made without a key all get "1", which doesn't matter for sorting and gives the clash
// tests a shared key.
QuickFile shortcut(std::string id, double created, KeyBinding key = KeyBinding::key("1")) {
    return QuickFile{.id = std::move(id),
                     .mailbox = {"Receipts"},
                     .mode = QuickFileMode::move,
                     .marksRead = false,
                     .flag = std::nullopt,
                     .key = std::move(key),
                     .created = created,
                     .stamp = SyncStamp{created, "mac"}};
}

std::vector<std::string> ids(const std::vector<QuickFile>& quickFiles) {
    std::vector<std::string> result;
    for (const QuickFile& quickFile : quickFiles) {
        result.push_back(quickFile.id);
    }
    return result;
}

TEST(QuickFileRules, SortsByCreationThenId) {
    const std::vector<QuickFile> listed{shortcut("b", 5), shortcut("z", 1), shortcut("a", 5),
                                        shortcut("é", 5), shortcut("B", 5)};
    // z is oldest and comes first. The four created at 5 are ordered by character code, not
    // alphabetically: "B" precedes "a", and "é" follows "b".
    EXPECT_EQ(ids(QuickFileRules::sorted(listed)), (std::vector<std::string>{"z", "B", "a", "b", "é"}));

    // Equal in time and id: listing order stays.
    QuickFile first = shortcut("same", 3);
    QuickFile second = shortcut("same", 3);
    // The mailbox is the one difference between the two, so it shows which of them came first.
    second.mailbox = {"Other"};
    const std::vector<QuickFile> ties = QuickFileRules::sorted({first, second});
    EXPECT_EQ(ties[0].mailbox, first.mailbox);
    EXPECT_EQ(ties[1].mailbox, second.mailbox);
}

// Being refused as a single key doesn't rule a key out as a second one: "?" alone is refused, but
// "*" then "?" is allowed. Delete is refused as a second key as well, and x can't start a sequence
// because it isn't a prefix key.
TEST(QuickFileRules, RefusesKeysAFilingShortcutCannotHave) {
    const QuickFile five = shortcut("five", 1, KeyBinding::key("5"));
    const QuickFile sequence = shortcut("seq", 2, KeyBinding::sequence("g", "5"));
    const struct {
        KeyBinding key;
        // A clash needs the whole binding to match. "5" is refused beside the shortcut on 5, while
        // "e" passes beside the one on g then 5. Tab is refused as Tab even though the list isn't
        // empty.
        std::vector<QuickFile> others;
        // A lone combining mark is refused as a second key, but "e" followed by U+0301 passes,
        // since the mark then has a letter of its own to join.
        std::optional<BindingRefusal> expected;
    } cases[] = {
        {KeyBinding::returnKey(), {}, R{R::ReturnEscapeUnavailable{}}},
        {KeyBinding::escapeKey(), {}, R{R::ReturnEscapeUnavailable{}}},
        {KeyBinding::key("g"), {}, R{R::PrefixAlone{"g"}}},
        {KeyBinding::key("*"), {}, R{R::PrefixAlone{"*"}}},
        {KeyBinding::key("?"), {}, R{R::HelpNeedsQuestionMark{}}},
        {KeyBinding::key(" "), {}, R{R::Space{}}},
        {KeyBinding::key("\t"), {five}, R{R::Tab{}}},
        {KeyBinding::sequence("x", "g"), {}, R{R::NotAPrefixKey{"x"}}},
        {KeyBinding::sequence("g", "\x7F"), {}, R{R::Delete{}}},
        {KeyBinding::sequence("*", "?"), {}, std::nullopt},
        // Second keys that would join the space of the stored form and not read back.
        {KeyBinding::sequence("g", "\u0301"), {}, R{R::NotTyped{}}},
        {KeyBinding::sequence("g", "\u093E"), {}, R{R::NotTyped{}}},
        {KeyBinding::sequence("*", "\u20DD"), {}, R{R::NotTyped{}}},
        {KeyBinding::sequence("g", "e\u0301"), {}, std::nullopt},
        {KeyBinding::key("5"), {five}, R{R::UsedByQuickFile{"Quick Filing: Receipts"}}},
        {KeyBinding::sequence("g", "5"), {five, sequence}, R{R::UsedByQuickFile{"Quick Filing: Receipts"}}},
        {KeyBinding::key("5"), {}, std::nullopt}, // a Command's key is not refused here
        {KeyBinding::key("e"), {sequence}, std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(QuickFileRules::refusal(testCase.key, testCase.others), testCase.expected)
            << testCase.key.text();
    }
}

// Both shortcuts hold "1". The one from Bills is listed first and is also older, and the refusal
// names it alone.
TEST(QuickFileRules, NamesTheFirstHolderOfATakenKey) {
    QuickFile first = shortcut("first", 1);
    first.mailbox = {"Bills"};
    const QuickFile second = shortcut("second", 2);
    EXPECT_EQ(QuickFileRules::refusal(KeyBinding::key("1"), {first, second}),
              R{R::UsedByQuickFile{"Quick Filing: Bills"}});
}

TEST(QuickFileRules, FindsAMailboxDespiteBlanksAndEllipses) {
    // The second argument stays empty because these cases differ by path alone.
    const auto entry = [](std::vector<std::string> path) { return MailboxEntry(std::move(path), {}); };
    // Names match after blanks and one closing ellipsis are taken off, on either side: " Archive …
    // " loses its outer blanks, then the ellipsis, then the blank before it, leaving "Archive".
    // Upper and lower case still count as different. An accented letter matches whether it is one
    // character or a letter plus combining mark, but not its plain letter.
    const struct {
        std::vector<std::string> path;
        std::vector<MailboxEntry> entries;
        // The path has to match as a whole. "iCloud", "Archive" isn't found through its parent
        // "iCloud" or through "Archive", "2024" below it.
        bool expected;
    } cases[] = {
        {{"Archive"}, {entry({"Archive…"})}, true},
        {{"Archive"}, {entry({"Archive..."})}, true},
        {{"Archive"}, {entry({" Archive … "})}, true},
        {{" Archive\n"}, {entry({"Archive"})}, true},
        {{"Archive…"}, {entry({"Archive"})}, true},
        {{"Archive"}, {entry({"Archive……"})}, false}, // only one ellipsis goes
        {{"Archive"}, {entry({"Archives"})}, false},
        {{"Archive"}, {entry({"archive"})}, false},
        {{"Re\xCC\x81sume\xCC\x81s"}, {entry({"R\xC3\xA9sum\xC3\xA9s"})}, true}, // decomposed from a disk
        {{"R\xC3\xA9sum\xC3\xA9s"}, {entry({"Re\xCC\x81sume\xCC\x81s\u2026"})}, true},
        {{"R\xC3\xA9sum\xC3\xA9s"}, {entry({"Resumes"})}, false},
        {{"Archive"}, {}, false},
        {{"iCloud", "Archive"}, {entry({"Archive"}), entry({"iCloud", "Archive"})}, true},
        {{"iCloud", "Archive"}, {entry({"iCloud"}), entry({"iCloud", "Archive", "2024"})}, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(QuickFileRules::isListed(testCase.path, testCase.entries), testCase.expected)
            << testCase.path.back();
    }
}

TEST(QuickFileRules, NotesForTheSettingsWindow) {
    const QuickFile receipts = shortcut("r", 1);
    EXPECT_EQ(QuickFileRules::takenNote(KeyBinding::key("1"), receipts),
              "1 is used by Quick Filing: Receipts");
    // A capital letter is written as the keys pressed, so "R" becomes "Shift+R".
    EXPECT_EQ(QuickFileRules::takenNote(KeyBinding::key("R"), receipts),
              "Shift+R is used by Quick Filing: Receipts");
    // The notes use the curly apostrophe U+2019, so a straight one in the source text would fail
    // these comparisons.
    EXPECT_EQ(QuickFileRules::missingNote(receipts), "Receipts isn\u2019t in Mail any more.");
    EXPECT_EQ(QuickFileRules::keyTakenNote, "Another filing shortcut has this key. Choose a new one.");
    EXPECT_EQ(
        QuickFileRules::paneNote,
        "Press a filing shortcut\u2019s key in Mail\u2019s message list or reading pane to file the selected "
        "messages. Filing shortcuts aren\u2019t in the Command Palette: its Move to rows file without a "
        "key.");
}

} // namespace
} // namespace kestrova
