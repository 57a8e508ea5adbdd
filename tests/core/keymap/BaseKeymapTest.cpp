/*
 * Checks the built-in keymaps against tables written out by hand. Each BindingTable is reduced to
 * the texts of its keys per command and compared whole, so an extra, missing or reordered key
 * fails. The option tests start from the same expected tables or from the default bindings and
 * change only what the option should affect. The remaining tests cover the names and behaviour
 * flags of each keymap and the action chosen by the send option.
 */
#include "core/keymap/BaseKeymap.hpp"

#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace kestrova {
namespace {

using TextTable = std::map<Command, std::vector<std::string>>;

// An entry is created only when a binding is added, so a command with an empty list vanishes here
// and compares equal to a command that is absent from the table.
TextTable texts(const BindingTable& table) {
    TextTable result;
    for (const auto& [command, list] : table) {
        for (const KeyBinding& binding : list) {
            result[command].push_back(binding.text());
        }
    }
    return result;
}

// Every Command's keys, in binding order, as the keymaps are documented to users.
const TextTable gmailTable{
    {Command::next, {"j"}},
    {Command::previous, {"k"}},
    {Command::archive, {"e", "]"}},
    {Command::trash, {"#"}},
    {Command::junk, {"!"}},
    {Command::reply, {"r", "R"}},
    {Command::replyAll, {"a", "A"}},
    {Command::forward, {"f", "F"}},
    {Command::compose, {"c", "d"}},
    {Command::search, {"/"}},
    {Command::toggleFlag, {"s"}},
    {Command::markRead, {"I"}},
    {Command::markUnread, {"U"}},
    {Command::undo, {"z"}},
    {Command::snooze, {"b"}},
    {Command::toggleMute, {"m"}},
    {Command::getNewMail, {"N"}},
    {Command::expandConversations, {";"}},
    {Command::collapseConversations, {":"}},
    {Command::openMessage, {"o"}},
    {Command::returnToList, {"u"}},
    {Command::archiveThenPrevious, {"["}},
    {Command::goToInbox, {"g i"}},
    {Command::goToFlagged, {"g s"}},
    {Command::goToSent, {"g t"}},
    {Command::goToDrafts, {"g d"}},
    {Command::goToRemindMe, {"g b"}},
    {Command::goToArchive, {"g a"}},
    {Command::moveTo, {"v"}},
    {Command::copyTo, {"l"}},
    {Command::goToMailbox, {"g l"}},
    {Command::selectAll, {"* a"}},
    {Command::deselectAll, {"* n"}},
    {Command::toggleSelect, {"x"}},
    {Command::showHelp, {"?"}},
    {Command::nextInConversation, {"n"}},
    {Command::previousInConversation, {"p"}},
    {Command::replyLater, {"L"}},
    {Command::goToReplyLater, {"g r"}},
};

// Return stands under both replyAll and openMessage, and Escape under both returnToList and
// deselectAll, so a key text alone does not identify one command here. Commands without a key,
// such as markRead and getNewMail, are left out rather than listed empty.
const TextTable superhumanTable{
    {Command::next, {"j"}},
    {Command::previous, {"k"}},
    {Command::archive, {"e"}},
    {Command::trash, {"#"}},
    {Command::junk, {"!"}},
    {Command::reply, {"r", "R"}},
    {Command::replyAll, {"Return"}},
    {Command::forward, {"f", "F"}},
    {Command::compose, {"c"}},
    {Command::search, {"/"}},
    {Command::toggleFlag, {"s"}},
    {Command::undo, {"z"}},
    {Command::snooze, {"h"}},
    {Command::toggleMute, {"M"}},
    {Command::expandConversations, {"O"}},
    {Command::openMessage, {"o", "Return"}},
    {Command::returnToList, {"Escape"}},
    {Command::goToInbox, {"g i"}},
    {Command::goToFlagged, {"g s"}},
    {Command::goToSent, {"g t"}},
    {Command::goToDrafts, {"g d"}},
    {Command::goToRemindMe, {"g h"}},
    {Command::goToArchive, {"g a", "g e"}},
    {Command::moveTo, {"v"}},
    {Command::copyTo, {"l"}},
    {Command::goToMailbox, {"g l"}},
    {Command::selectAll, {"* a"}},
    {Command::deselectAll, {"* n", "Escape"}},
    {Command::toggleSelect, {"x"}},
    {Command::showHelp, {"?"}},
    {Command::nextInConversation, {"n"}},
    {Command::previousInConversation, {"p"}},
    {Command::replyLater, {"L"}},
    {Command::goToReplyLater, {"g r"}},
};

const TextTable noneTable{{Command::showHelp, {"?"}}};

TEST(BaseKeymap, TablesMatchTheDocumentedKeysKeyForKey) {
    EXPECT_EQ(texts(bindings(BaseKeymap::gmail)), gmailTable);
    EXPECT_EQ(texts(bindings(BaseKeymap::superhuman)), superhumanTable);
    EXPECT_EQ(texts(bindings(BaseKeymap::none)), noneTable);
}

// Only the plain r changes owner, while R stays with reply. Its place in the list counts because
// vectors compare in order: in Gmail it goes between a and A, in Superhuman ahead of Return. The
// none keymap has no reply keys, so the option must leave it unchanged.
TEST(BaseKeymap, ReplyAllOptionMovesPlainReplyKeys) {
    TextTable gmail = gmailTable;
    gmail[Command::reply] = {"R"};
    gmail[Command::replyAll] = {"a", "r", "A"};
    TextTable superhuman = superhumanTable;
    superhuman[Command::reply] = {"R"};
    superhuman[Command::replyAll] = {"r", "Return"};

    EXPECT_EQ(texts(bindings(BaseKeymap::gmail, ReplyKey::replyAll)), gmail);
    EXPECT_EQ(texts(bindings(BaseKeymap::superhuman, ReplyKey::replyAll)), superhuman);
    EXPECT_EQ(texts(bindings(BaseKeymap::none, ReplyKey::replyAll)), noneTable);
    for (BaseKeymap keymap : allCases<BaseKeymap>()) {
        // Compares the full bindings rather than their texts, so passing reply explicitly must
        // equal the default in every detail.
        EXPECT_EQ(bindings(keymap, ReplyKey::reply), bindings(keymap)) << rawValue(keymap);
    }
}

TEST(BaseKeymap, SelectModeKeyGoesWhenSelectModeDoesNotShip) {
    for (BaseKeymap keymap : allCases<BaseKeymap>()) {
        BindingTable withoutSelect = bindings(keymap);
        // Erasing does nothing for the none keymap, which has no toggleSelect, so there the flag
        // must make no difference. For the other two, x has to go and every other binding must
        // stay.
        withoutSelect.erase(Command::toggleSelect);
        EXPECT_EQ(bindings(keymap, false), withoutSelect) << rawValue(keymap);
        EXPECT_EQ(bindings(keymap, true), bindings(keymap)) << rawValue(keymap);
    }
}

TEST(BaseKeymap, DescribesEachKeymap) {
    const struct {
        BaseKeymap keymap;
        std::string_view rawValue;
        std::string_view name;
        bool swallows;
        bool showsMailShortcuts;
    } cases[] = {
        {BaseKeymap::gmail, "gmail", "Gmail", true, false},
        {BaseKeymap::superhuman, "superhuman", "Superhuman", true, false},
        {BaseKeymap::none, "none", "None", false, true},
    };
    // Must hold before the loop, which uses one index for both lists. A keymap added to the enum
    // without a row here stops the test at this point.
    ASSERT_EQ(std::size(cases), caseCount<BaseKeymap>());
    for (std::size_t index = 0; index < std::size(cases); ++index) {
        const auto& testCase = cases[index];
        // The order of the enum's cases is part of the check, not just their presence.
        EXPECT_EQ(allCases<BaseKeymap>()[index], testCase.keymap);
        EXPECT_EQ(rawValue(testCase.keymap), testCase.rawValue);
        EXPECT_EQ(name(testCase.keymap), testCase.name);
        // The two flags are opposites in these rows: a keymap that swallows unmapped keys does not
        // show Mail's shortcuts in its help, and none does the reverse.
        EXPECT_EQ(swallowsUnmappedKeys(testCase.keymap), testCase.swallows);
        EXPECT_EQ(helpShowsMailShortcuts(testCase.keymap), testCase.showsMailShortcuts);
    }
    // Lookup is case-sensitive and takes the raw value "gmail", so the display name is not
    // accepted in its place.
    EXPECT_EQ(fromRawValue<BaseKeymap>("Gmail"), std::nullopt);
}

TEST(BaseKeymap, OptionsHaveTheirRawValuesAndSendKeyPicksTheChordAction) {
    // The raw values are spelled out as literals so that renaming an enumerator cannot silently
    // change the string that stands for it.
    EXPECT_EQ(rawValue(ReplyKey::replyAll), "replyAll");
    EXPECT_EQ(rawValue(SendKey::sendAndArchive), "sendAndArchive");
    EXPECT_EQ(action(SendKey::send), ChordAction::send);
    EXPECT_EQ(action(SendKey::sendAndArchive), ChordAction::sendAndArchive);
}

} // namespace
} // namespace kestrova
