/*
 * Checks how the Setting cases map to preference keys, cloud keys and titles, and how stored
 * property list values become fields of a KestrovaSettings record and back. fromPreferences builds
 * a whole record through a lookup function, while read fills one field of an existing record and
 * answers whether the value was usable. storedValue goes the other way, and same compares two
 * records in one setting. The loops over allCases lean on changedRecord, which has to differ from
 * the defaults in each setting they visit.
 */
#include "core/settings/Setting.hpp"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using Array = PropertyList::Array;
using Dictionary = PropertyList::Dictionary;

// The views must point at text that outlives the row, as string literals do; a temporary
// std::string would leave them dangling.
struct SettingRowCase {
    Setting setting;
    std::string_view preferenceKey;
    std::optional<std::string_view> cloudKey;
    std::string_view title;
};

// The loop pairs rows and cases by index, so a new setting needs its row at the same position as
// in allCases.
TEST(Setting, TableRowsInOrder) {
    const std::vector<SettingRowCase> rows{
        {Setting::enabled, "KestrovaEnabled", std::nullopt, "Kestrova"},
        {Setting::commandLog, "KestrovaCommandLogEnabled", std::nullopt, "Command Log"},
        {Setting::menuBarIcon, "KestrovaMenuBarIcon", std::nullopt, "Menu bar icon"},
        {Setting::keymap, "KestrovaKeymap", "keymap", "Keymap"},
        {Setting::afterArchive, "KestrovaAfterArchive", "afterArchive", "After archiving"},
        {Setting::inboxZeroMode, "KestrovaInboxZeroMode", "inboxZeroMode", "Inbox Zero mode"},
        {Setting::prefixHUD, "KestrovaPrefixHUD", "prefixHUD", "Second keys after g or *"},
        {Setting::archiveMailbox, "KestrovaArchiveMailbox", "archiveMailbox", "Archive mailbox"},
        {Setting::replyKey, "KestrovaReplyKey", "replyKey", "What r does"},
        {Setting::sendKey, "KestrovaSendKey", "sendKey", "What \u2318Return does"},
        {Setting::replyLaterFlag, "KestrovaReplyLaterFlag", "replyLaterFlag", "Reply Later colour"},
        {Setting::replyLaterArchives, "KestrovaReplyLaterArchives", "replyLaterArchives",
         "Reply Later archives"},
    };
    const auto cases = allCases<Setting>();
    // Stops the test on a length mismatch, since the loop would otherwise read past the end of
    // cases.
    ASSERT_EQ(cases.size(), rows.size());
    for (std::size_t index = 0; index < rows.size(); ++index) {
        const SettingRowCase& row = rows[index];
        SCOPED_TRACE(row.preferenceKey);
        EXPECT_EQ(cases[index], row.setting);
        EXPECT_EQ(preferenceKey(row.setting), row.preferenceKey);
        EXPECT_EQ(cloudKey(row.setting), row.cloudKey);
        EXPECT_EQ(title(row.setting), row.title);
    }
}

// The first twelve keys follow the order of the rows above; the last three belong to no Setting
// case. Vector equality checks the order too.
TEST(Setting, AllKeysAreTheSimpleOnesThenTheStructuredOnes) {
    const std::vector<std::string> expected{
        "KestrovaEnabled",      "KestrovaCommandLogEnabled", "KestrovaMenuBarIcon",
        "KestrovaKeymap",       "KestrovaAfterArchive",      "KestrovaInboxZeroMode",
        "KestrovaPrefixHUD",    "KestrovaArchiveMailbox",    "KestrovaReplyKey",
        "KestrovaSendKey",      "KestrovaReplyLaterFlag",    "KestrovaReplyLaterArchives",
        "KestrovaKeyOverrides", "KestrovaQuickFiles",        "KestrovaQuickFileDeletions",
    };
    EXPECT_EQ(KestrovaSettings::Key::all(), expected);
}

/// One stored value under one key, and what the record read from it looks like.
struct ReadCase {
    std::string name;
    std::string key;
    std::optional<PropertyList> value;
    // The do-nothing default lets the loop call expect unchecked; calling an empty std::function
    // would throw.
    std::function<void(KestrovaSettings&)> expect = [](KestrovaSettings&) {};
};

// Answers for one key and reports the others as missing, so a difference from the defaults can
// only come from that key. The lambda refers to both parameters and must not be used after this
// function returns.
KestrovaSettings readOnly(const std::string& key, const std::optional<PropertyList>& value) {
    return KestrovaSettings::fromPreferences([&](const std::string& asked) -> std::optional<PropertyList> {
        return asked == key ? value : std::nullopt;
    });
}

// Cases without `expect` leave the record at its defaults.
TEST(Setting, ReadsEachKeyWithValidUnusableAndMissingValues) {
    // Numbers are not taken as booleans, and choice names have to match exactly. The numbers are
    // chosen to expose a lenient reader: 0 would switch off KestrovaEnabled, which is on by
    // default, and 1 would switch on KestrovaInboxZeroMode, which is off.
    const std::vector<ReadCase> cases{
        {"enabled false", "KestrovaEnabled", false, [](auto& s) { s.isEnabled = false; }},
        {"enabled as text", "KestrovaEnabled", "yes"},
        {"enabled as number", "KestrovaEnabled", 0},
        {"enabled missing", "KestrovaEnabled", std::nullopt},
        {"command log false", "KestrovaCommandLogEnabled", false,
         [](auto& s) { s.commandLogEnabled = false; }},
        {"command log as number", "KestrovaCommandLogEnabled", 0},
        {"menu bar icon false", "KestrovaMenuBarIcon", false, [](auto& s) { s.showsMenuBarIcon = false; }},
        {"menu bar icon as text", "KestrovaMenuBarIcon", "false"},
        {"keymap superhuman", "KestrovaKeymap", "superhuman",
         [](auto& s) { s.keymap = BaseKeymap::superhuman; }},
        {"keymap none", "KestrovaKeymap", "none", [](auto& s) { s.keymap = BaseKeymap::none; }},
        {"keymap wrong case", "KestrovaKeymap", "Superhuman"},
        {"keymap as number", "KestrovaKeymap", 1},
        {"keymap as boolean", "KestrovaKeymap", true},
        {"keymap missing", "KestrovaKeymap", std::nullopt},
        {"after archive newer", "KestrovaAfterArchive", "newer",
         [](auto& s) { s.afterArchive = AfterArchive::newer; }},
        {"after archive wrong case", "KestrovaAfterArchive", "Newer"},
        {"inbox zero true", "KestrovaInboxZeroMode", true, [](auto& s) { s.inboxZeroMode = true; }},
        {"inbox zero as number", "KestrovaInboxZeroMode", 1},
        {"prefix legend false", "KestrovaPrefixHUD", false, [](auto& s) { s.showsPrefixHUD = false; }},
        {"prefix legend as real", "KestrovaPrefixHUD", 0.0},
        {"archive mailbox", "KestrovaArchiveMailbox", Array{"On My Mac", "Archive"},
         [](auto& s) {
             // Titles keep their stored order and their blanks. One unusable entry spoils the
             // whole path: {"Archive", 3} reads as the default, not as a path of just "Archive".
             s.archiveMailbox = std::vector<std::string>{"On My Mac", "Archive"};
         }},
        {"archive mailbox kept untrimmed", "KestrovaArchiveMailbox", Array{" Archive "},
         [](auto& s) { s.archiveMailbox = std::vector<std::string>{" Archive "}; }},
        {"archive mailbox empty", "KestrovaArchiveMailbox", Array{}},
        {"archive mailbox with a blank title", "KestrovaArchiveMailbox", Array{"Archive", " "}},
        {"archive mailbox with a tab title", "KestrovaArchiveMailbox", Array{"Archive", "\t"}},
        {"archive mailbox as text", "KestrovaArchiveMailbox", "Archive"},
        {"archive mailbox with a number", "KestrovaArchiveMailbox", Array{"Archive", 3}},
        {"reply key reply all", "KestrovaReplyKey", "replyAll",
         [](auto& s) { s.replyKey = ReplyKey::replyAll; }},
        {"reply key lowercase", "KestrovaReplyKey", "replyall"},
        {"send key and archive", "KestrovaSendKey", "sendAndArchive",
         [](auto& s) { s.sendKey = SendKey::sendAndArchive; }},
        {"send key as number", "KestrovaSendKey", 1},
        {"reply later gray", "KestrovaReplyLaterFlag", "gray",
         [](auto& s) { s.replyLaterFlag = FlagColor::gray; }},
        {"reply later grey", "KestrovaReplyLaterFlag", "grey"},
        {"reply later capitalised", "KestrovaReplyLaterFlag", "Red"},
        {"reply later archives", "KestrovaReplyLaterArchives", true,
         [](auto& s) { s.replyLaterArchives = true; }},
        {"reply later archives as number", "KestrovaReplyLaterArchives", 1},
        {"reply later archives as data", "KestrovaReplyLaterArchives", PropertyList::Data{1}},
    };
    for (const ReadCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A fresh copy per case, because expect writes into it. Comparing whole records also
        // catches a key that changes a field other than its own.
        KestrovaSettings expected = KestrovaSettings::defaults();
        test.expect(expected);
        EXPECT_EQ(readOnly(test.key, test.value), expected);
    }
}

// Gives each simple setting a value other than its default. A new Setting case needs a line here,
// or StoredValuesReadBackAndCompare fails for it.
KestrovaSettings changedRecord() {
    KestrovaSettings settings;
    settings.isEnabled = false;
    settings.commandLogEnabled = false;
    settings.showsMenuBarIcon = false;
    settings.keymap = BaseKeymap::superhuman;
    settings.afterArchive = AfterArchive::newer;
    settings.inboxZeroMode = true;
    settings.showsPrefixHUD = false;
    settings.archiveMailbox = std::vector<std::string>{"Archive"};
    settings.replyKey = ReplyKey::replyAll;
    settings.sendKey = SendKey::sendAndArchive;
    settings.replyLaterFlag = FlagColor::purple;
    settings.replyLaterArchives = true;
    return settings;
}

TEST(Setting, UnusableValueLeavesTheRecordAndAnswersFalse) {
    const KestrovaSettings changed = changedRecord();
    for (Setting setting : allCases<Setting>()) {
        SCOPED_TRACE(preferenceKey(setting));
        KestrovaSettings settings = changed;
        // A number fits none of these settings, which take booleans, texts or an array. Starting
        // from changed values shows that a failed read keeps the field instead of resetting it.
        EXPECT_FALSE(read(setting, PropertyList(7), settings));
        EXPECT_EQ(settings, changed);
    }
}

TEST(Setting, StoredValuesReadBackAndCompare) {
    const KestrovaSettings changed = changedRecord();
    const KestrovaSettings& defaults = KestrovaSettings::defaults();
    for (Setting setting : allCases<Setting>()) {
        SCOPED_TRACE(preferenceKey(setting));
        KestrovaSettings settings = defaults;
        EXPECT_TRUE(read(setting, storedValue(setting, changed), settings));
        EXPECT_TRUE(same(setting, settings, changed));
        // Keeps the check above from passing for nothing: if both records agreed here, same would
        // answer true even when read had stored no value.
        EXPECT_FALSE(same(setting, defaults, changed));
        EXPECT_TRUE(same(setting, defaults, KestrovaSettings::defaults()));
    }
}

TEST(Setting, ArchiveMailboxAbsentIsStoredEmptyAndReadsBackAbsent) {
    EXPECT_EQ(storedValue(Setting::archiveMailbox, KestrovaSettings::defaults()), PropertyList(Array{}));
    // Starts with a path of "Archive", so an absent path afterwards can only come from read
    // clearing it.
    KestrovaSettings settings = changedRecord();
    // A blank path is usable: it says the user chose no mailbox.
    EXPECT_TRUE(read(Setting::archiveMailbox, Array{"Archive", ""}, settings));
    EXPECT_EQ(settings.archiveMailbox, std::nullopt);

    KestrovaSettings other = settings;
    // An absent path and a present but empty one count as different, so same has to compare the
    // optional itself and not just its titles.
    other.archiveMailbox = std::vector<std::string>{};
    EXPECT_FALSE(same(Setting::archiveMailbox, settings, other));
}

} // namespace
} // namespace kestrova
