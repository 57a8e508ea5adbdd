/*
 * Checks how a QuickFile is written to a property list, read back, described in text and compared,
 * and how its modes map to titles and Mail's menu items. The tests start from one valid value,
 * receipts(), and change a copy of it. Reading is tried on the dictionary that writing produced,
 * so both directions have to agree on key names and value types. A damaged required field makes
 * reading return nothing, while a missing or odd "read" falls back to false.
 */
#include "core/filing/QuickFile.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <string>

namespace kestrova {
namespace {

// The times 100.5 and 200.25 are exact in binary floating point, so a value that is written and
// read back can be compared with == and needs no tolerance.
QuickFile receipts() {
    return QuickFile{.id = "A1",
                     .mailbox = {"iCloud", "Receipts"},
                     .mode = QuickFileMode::move,
                     .marksRead = false,
                     .flag = std::nullopt,
                     .key = KeyBinding::key("1"),
                     .created = 100.5,
                     .stamp = SyncStamp{200.25, "mac-a"}};
}

// The dictionary is copied while the temporary property list still lives, so a test may change or
// erase keys in the result freely.
PropertyList::Dictionary storedReceipts() {
    return *receipts().propertyList().dictionary();
}

// The expected dictionary is spelled out by hand, so renaming a stored key fails here even if
// writer and reader change together. The flagged copy adds "flag" to the eight keys, giving nine,
// and its sequence g, 1 is stored as one string with a space.
TEST(QuickFile, WritesEightKeysAndAFlagOnlyWhenSet) {
    const PropertyList::Dictionary expected{
        {"id", "A1"},     {"mailbox", PropertyList::Array{"iCloud", "Receipts"}},
        {"mode", "move"}, {"read", false},
        {"key", "1"},     {"created", 100.5},
        {"at", 200.25},   {"by", "mac-a"},
    };
    EXPECT_EQ(receipts().propertyList(), PropertyList(expected));

    QuickFile flagged = receipts();
    flagged.flag = FlagColor::orange;
    flagged.key = KeyBinding::sequence("g", "1");
    const PropertyList::Dictionary written = *flagged.propertyList().dictionary();
    EXPECT_EQ(written.size(), 9u);
    EXPECT_EQ(written.at("flag"), PropertyList("orange"));
    EXPECT_EQ(written.at("key"), PropertyList("g 1"));
    EXPECT_EQ(QuickFile::fromPropertyList(flagged.propertyList()), flagged);
    EXPECT_EQ(QuickFile::fromPropertyList(receipts().propertyList()), receipts());
}

// Each row damages one key of an otherwise valid dictionary, so a refusal can come only from that
// field. No type is converted: the string "100" and the boolean true are both refused for
// "created". Names are matched exactly, so "Move" and "grey" are unknown.
TEST(QuickFile, ReadingRefusesADamagedField) {
    const double infinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        const char* key;
        std::optional<PropertyList> value; // nothing removes the key
    } cases[] = {
        {"no id", "id", std::nullopt},
        {"empty id", "id", PropertyList("")},
        {"id not a string", "id", PropertyList(5)},
        {"no mailbox", "mailbox", std::nullopt},
        {"empty mailbox", "mailbox", PropertyList(PropertyList::Array{})},
        {"a blank title", "mailbox", PropertyList(PropertyList::Array{"iCloud", " \t "})},
        {"a title not a string", "mailbox", PropertyList(PropertyList::Array{"iCloud", 3})},
        {"mailbox not an array", "mailbox", PropertyList("Receipts")},
        {"unknown mode", "mode", PropertyList("Move")},
        {"no mode", "mode", std::nullopt},
        {"unparsable key", "key", PropertyList("abc")},
        {"no key", "key", std::nullopt},
        {"created not a number", "created", PropertyList("100")},
        {"created a boolean", "created", PropertyList(true)},
        {"created not a number at all", "created", PropertyList(std::nan(""))},
        {"created infinite", "created", PropertyList(infinity)},
        {"no created", "created", std::nullopt},
        {"stamp time infinite", "at", PropertyList(-infinity)},
        {"no stamp time", "at", std::nullopt},
        {"no stamp Mac", "by", std::nullopt},
        {"stamp Mac not a string", "by", PropertyList(7)},
        {"unknown flag colour", "flag", PropertyList("grey")},
        {"flag a number", "flag", PropertyList(3)},
    };
    for (const auto& testCase : cases) {
        PropertyList::Dictionary stored = storedReceipts();
        if (testCase.value) {
            stored[testCase.key] = *testCase.value;
        } else {
            stored.erase(testCase.key);
        }
        EXPECT_EQ(QuickFile::fromPropertyList(stored), std::nullopt) << testCase.name;
    }
    EXPECT_EQ(QuickFile::fromPropertyList(PropertyList::Array{}), std::nullopt);
    EXPECT_EQ(QuickFile::fromPropertyList(PropertyList("A1")), std::nullopt);
}

TEST(QuickFile, ReadingToleratesWhatItCan) {
    PropertyList::Dictionary stored = storedReceipts();
    stored.erase("read");
    EXPECT_EQ(QuickFile::fromPropertyList(stored)->marksRead, false);
    stored["read"] = "yes";
    EXPECT_EQ(QuickFile::fromPropertyList(stored)->marksRead, false);
    stored["read"] = true;
    EXPECT_EQ(QuickFile::fromPropertyList(stored)->marksRead, true);

    // Whole numbers are accepted where a double is kept, so 42 reads as 42.0. Leading spaces in a
    // mailbox title survive, because only an all-blank title is refused.
    stored["created"] = 42;
    stored["at"] = std::int64_t{43};
    stored["mailbox"] = PropertyList::Array{"  Receipts"};
    stored["mode"] = "copy";
    stored["key"] = "Return"; // a key the keymap refuses still reads; the keymap drops it
    stored["extra"] = "ignored";
    const std::optional<QuickFile> read = QuickFile::fromPropertyList(stored);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->created, 42.0);
    EXPECT_EQ(read->stamp, (SyncStamp{43, "mac-a"}));
    EXPECT_EQ(read->mailbox, std::vector<std::string>{"  Receipts"});
    EXPECT_EQ(read->mode, QuickFileMode::copy);
    EXPECT_EQ(read->key, KeyBinding::returnKey());
    EXPECT_EQ(read->flag, std::nullopt);
}

// The title appends the detail words after the mailbox name, whereas the summary says the mode
// with its verb and appends only the rest: copy, read and orange give "Copy to Receipts · read ·
// orange".
TEST(QuickFile, DescribesItself) {
    const struct {
        QuickFileMode mode;
        bool marksRead;
        std::optional<FlagColor> flag;
        std::vector<std::string> details;
        std::string title;
        std::string summary;
    } cases[] = {
        {QuickFileMode::move, false, std::nullopt, {}, "Quick Filing: Receipts", "Move to Receipts"},
        {QuickFileMode::copy,
         true,
         FlagColor::orange,
         {"copy", "read", "orange"},
         "Quick Filing: Receipts · copy · read · orange",
         "Copy to Receipts · read · orange"},
        {QuickFileMode::copy,
         false,
         std::nullopt,
         {"copy"},
         "Quick Filing: Receipts · copy",
         "Copy to Receipts"},
        {QuickFileMode::move,
         true,
         FlagColor::gray,
         {"read", "gray"},
         "Quick Filing: Receipts · read · gray",
         "Move to Receipts · read · gray"},
    };
    for (const auto& testCase : cases) {
        QuickFile quickFile = receipts();
        quickFile.mode = testCase.mode;
        quickFile.marksRead = testCase.marksRead;
        quickFile.flag = testCase.flag;
        EXPECT_EQ(quickFile.details(), testCase.details);
        EXPECT_EQ(quickFile.title(), testCase.title);
        EXPECT_EQ(quickFile.summary(), testCase.summary);
    }
}

// Equal titles that follow each other are shown once in the path. An empty mailbox gives an empty
// name and must not fail.
TEST(QuickFile, NamesItsMailboxByTheCollapsedPath) {
    QuickFile quickFile = receipts();
    quickFile.mailbox = {"Work", "Projects", "Projects"};
    EXPECT_EQ(quickFile.shortTitle(), "Projects");
    EXPECT_EQ(quickFile.mailboxName(), "Projects");
    EXPECT_EQ(quickFile.mailboxPath(), "Work › Projects");
    quickFile.mailbox = {};
    EXPECT_EQ(quickFile.shortTitle(), "");
    EXPECT_EQ(quickFile.title(), "Quick Filing: ");
}

// The creation time is part of the content: changing 100.5 to 1 makes the two differ, while a new
// stamp matters only to ==.
TEST(QuickFile, SameContentIgnoresOnlyTheStamp) {
    QuickFile restamped = receipts();
    restamped.stamp = SyncStamp{999, "mac-b"};
    EXPECT_TRUE(receipts().sameContent(restamped));
    EXPECT_NE(receipts(), restamped);
    QuickFile moved = receipts();
    moved.created = 1;
    EXPECT_FALSE(receipts().sameContent(moved));
}

// Raw values are matched by exact case, so the capitalised display title "Copy" does not read back
// as a mode.
TEST(QuickFileMode, TitlesMenuItemsAndRawValues) {
    EXPECT_EQ(title(QuickFileMode::move), "Move");
    EXPECT_EQ(title(QuickFileMode::copy), "Copy");
    EXPECT_EQ(menuItem(QuickFileMode::move),
              MailMenuItemSpec("Mail.menuBar.messageMenu.moveTo", "Mail.menuBar.messageMenu", false));
    EXPECT_EQ(menuItem(QuickFileMode::copy),
              MailMenuItemSpec("Mail.menuBar.messageMenu.copyTo", "Mail.menuBar.messageMenu", false));
    EXPECT_EQ(fromRawValue<QuickFileMode>("copy"), QuickFileMode::copy);
    EXPECT_EQ(fromRawValue<QuickFileMode>("Copy"), std::nullopt);
}

} // namespace
} // namespace kestrova
