/*
 * Holds the fixed key tables of the Gmail and Superhuman keymaps and turns them round into lists
 * of bindings per Command. The first half is the data and table(), which merges single keys,
 * sequences and special keys into one BindingTable. The second half looks presses up directly in
 * the Gmail data, with no settings applied. Each table is a function-local static, so the returned
 * references stay valid while the program runs.
 */
#include "core/keymap/BaseKeymaps.hpp"

namespace kestrova {
namespace CommandTables {

// Characters are case-sensitive, so u and U are separate keys with separate Commands. No prefix
// key appears here: g and * are found only in the prefix table, which keeps a single press
// distinct from the start of a sequence.
const SingleKeyTable& gmailKeys() {
    static const SingleKeyTable keys{
        {"j", Command::next},
        {"k", Command::previous},
        {"e", Command::archive},
        {"]", Command::archive},
        {"#", Command::trash},
        {"!", Command::junk},
        {"r", Command::reply},
        {"R", Command::reply},
        {"a", Command::replyAll},
        {"A", Command::replyAll},
        {"f", Command::forward},
        {"F", Command::forward},
        {"c", Command::compose},
        {"d", Command::compose},
        {"/", Command::search},
        {"s", Command::toggleFlag},
        {"I", Command::markRead},
        {"U", Command::markUnread},
        {"z", Command::undo},
        {"b", Command::snooze},
        {"m", Command::toggleMute},
        {"N", Command::getNewMail},
        {";", Command::expandConversations},
        {":", Command::collapseConversations},
        {"o", Command::openMessage},
        {"u", Command::returnToList},
        {"[", Command::archiveThenPrevious},
        {"v", Command::moveTo},
        {"l", Command::copyTo},
        {"x", Command::toggleSelect},
        {"?", Command::showHelp},
        {"n", Command::nextInConversation},
        {"p", Command::previousInConversation},
        {"L", Command::replyLater},
    };
    return keys;
}

const PrefixTable& gmailPrefixes() {
    static const PrefixTable prefixes{
        {"g",
         {
             {"i", Command::goToInbox},
             {"s", Command::goToFlagged},
             {"t", Command::goToSent},
             {"d", Command::goToDrafts},
             {"b", Command::goToRemindMe},
             {"a", Command::goToArchive},
             {"l", Command::goToMailbox},
             {"r", Command::goToReplyLater},
         }},
        {"*", {{"a", Command::selectAll}, {"n", Command::deselectAll}}},
    };
    return prefixes;
}

const SingleKeyTable& superhumanKeys() {
    static const SingleKeyTable keys{
        {"j", Command::next},
        {"k", Command::previous},
        {"e", Command::archive},
        {"#", Command::trash},
        {"!", Command::junk},
        {"r", Command::reply},
        {"R", Command::reply},
        {"f", Command::forward},
        {"F", Command::forward},
        {"c", Command::compose},
        {"/", Command::search},
        {"s", Command::toggleFlag},
        {"z", Command::undo},
        {"h", Command::snooze},
        {"M", Command::toggleMute},
        {"O", Command::expandConversations},
        {"o", Command::openMessage},
        {"v", Command::moveTo},
        {"l", Command::copyTo},
        {"x", Command::toggleSelect},
        {"?", Command::showHelp},
        {"n", Command::nextInConversation},
        {"p", Command::previousInConversation},
        {"L", Command::replyLater},
    };
    return keys;
}

const PrefixTable& superhumanPrefixes() {
    static const PrefixTable prefixes{
        {"g",
         {
             {"i", Command::goToInbox},
             {"s", Command::goToFlagged},
             {"t", Command::goToSent},
             {"d", Command::goToDrafts},
             {"h", Command::goToRemindMe},
             {"a", Command::goToArchive},
             {"e", Command::goToArchive},
             {"l", Command::goToMailbox},
             {"r", Command::goToReplyLater},
         }},
        {"*", {{"a", Command::selectAll}, {"n", Command::deselectAll}}},
    };
    return prefixes;
}

// Return and Escape depend on where they are pressed, so each maps to a Command per context. A
// context that is not listed, such as the message window, has no Command in this table.
const SpecialKeyTable& superhumanSpecialKeys() {
    static const SpecialKeyTable specials{
        {KeyBinding::returnKey(),
         {{CommandContext::messageList, Command::openMessage},
          {CommandContext::readingPane, Command::replyAll}}},
        {KeyBinding::escapeKey(),
         {{CommandContext::messageList, Command::deselectAll},
          {CommandContext::readingPane, Command::returnToList}}},
    };
    return specials;
}

// Returns a shared empty table for the other keymaps, so callers can iterate or search without a
// null check.
const SpecialKeyTable& specialKeys(BaseKeymap keymap) {
    static const SpecialKeyTable none;
    return keymap == BaseKeymap::superhuman ? superhumanSpecialKeys() : none;
}

// Inverts key-to-Command tables, so several keys of one Command gather in one list: Superhuman's g
// a and g e both end up under Go to Archive. The context of a special key is lost here and has to
// be looked up in the SpecialKeyTable.
BindingTable table(const SingleKeyTable& keys, const PrefixTable& prefixes, const SpecialKeyTable& specials) {
    BindingTable result;
    for (const auto& [character, command] : keys) {
        result[command].push_back(KeyBinding::key(character));
    }
    for (const auto& [prefix, seconds] : prefixes) {
        for (const auto& [second, command] : seconds) {
            result[command].push_back(KeyBinding::sequence(prefix, second));
        }
    }
    for (const auto& [binding, byContext] : specials) {
        // Stops a Command that a key reaches in two contexts from listing that key twice.
        // Superhuman's Return reaches two different Commands, so both get it.
        std::set<Command> reached;
        for (const auto& [context, command] : byContext) {
            if (reached.insert(command).second) {
                result[command].push_back(binding);
            }
        }
    }
    // The source tables are unordered maps, whose iteration order is unspecified; sorting makes
    // the lists the same on every run.
    for (auto& [command, list] : result) {
        list = KeyBinding::sorted(std::move(list));
    }
    return result;
}

} // namespace CommandTables

namespace Keymap {

const SingleKeyTable& gmail() {
    return CommandTables::gmailKeys();
}

const PrefixTable& prefixes() {
    return CommandTables::gmailPrefixes();
}

// Collected once from both tables. The second keys have to be added on their own account: t occurs
// only in g t and would be missing if just the single keys were read.
const std::set<std::string>& characters() {
    static const std::set<std::string> all = [] {
        std::set<std::string> result;
        for (const auto& [character, command] : gmail()) {
            result.insert(character);
        }
        for (const auto& [prefix, seconds] : prefixes()) {
            result.insert(prefix);
            for (const auto& [second, command] : seconds) {
                result.insert(second);
            }
        }
        return result;
    }();
    return all;
}

// A prefix key gives nothing here, so the caller has to ask prefix() about it separately.
std::optional<Command> command(const KeyInput& input) {
    if (!isUnmodified(input)) {
        return std::nullopt;
    }
    const auto found = gmail().find(input.character);
    return found == gmail().end() ? std::nullopt : std::optional(found->second);
}

std::optional<std::string> prefix(const KeyInput& input) {
    if (!isUnmodified(input) || !prefixes().contains(input.character)) {
        return std::nullopt;
    }
    return input.character;
}

// Gives nothing for an unknown prefix as well as for a second key that is not bound after it: g
// then i goes to the inbox, g then e has no Command.
std::optional<Command> commandAfterPrefix(std::string_view prefix, const KeyInput& input) {
    if (!isUnmodified(input)) {
        return std::nullopt;
    }
    const auto table = prefixes().find(std::string(prefix));
    if (table == prefixes().end()) {
        return std::nullopt;
    }
    const auto found = table->second.find(input.character);
    return found == table->second.end() ? std::nullopt : std::optional(found->second);
}

} // namespace Keymap
} // namespace kestrova
