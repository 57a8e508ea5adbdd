/*
 * Answers what a built-in keymap does: its behaviour switches, its binding table and the variants
 * that options make of it. The three full tables are built together on the first call and handed
 * out by reference. The overloads that apply an option edit a copy, so the shared tables stay as
 * built.
 */
#include "core/keymap/BaseKeymap.hpp"

#include "core/keymap/BaseKeymaps.hpp"

#include <algorithm>

namespace kestrova {
namespace {

BindingTable noneTable() {
    return CommandTables::table({{"?", Command::showHelp}}, {}, {});
}

} // namespace

std::string_view name(BaseKeymap keymap) {
    switch (keymap) {
    case BaseKeymap::gmail:
        return "Gmail";
    case BaseKeymap::superhuman:
        return "Superhuman";
    case BaseKeymap::none:
        return "None";
    }
    return {};
}

bool swallowsUnmappedKeys(BaseKeymap keymap) {
    return keymap != BaseKeymap::none;
}

bool helpShowsMailShortcuts(BaseKeymap keymap) {
    return keymap == BaseKeymap::none;
}

ChordAction action(SendKey sendKey) {
    return sendKey == SendKey::send ? ChordAction::send : ChordAction::sendAndArchive;
}

const BindingTable& bindings(BaseKeymap keymap) {
    static const BindingTable gmail =
        CommandTables::table(CommandTables::gmailKeys(), CommandTables::gmailPrefixes(),
                             CommandTables::specialKeys(BaseKeymap::gmail));
    static const BindingTable superhuman =
        CommandTables::table(CommandTables::superhumanKeys(), CommandTables::superhumanPrefixes(),
                             CommandTables::specialKeys(BaseKeymap::superhuman));
    static const BindingTable none = noneTable();
    switch (keymap) {
    case BaseKeymap::gmail:
        return gmail;
    case BaseKeymap::superhuman:
        return superhuman;
    case BaseKeymap::none:
        break;
    }
    return none;
}

// Moves Reply's keys to Reply All, Shift-R excepted. In Gmail, Reply goes from r and R to R alone,
// and Reply All from a and A to r, a and A.
BindingTable bindings(BaseKeymap keymap, ReplyKey replyKey) {
    BindingTable table = bindings(keymap);
    const auto reply = table.find(Command::reply);
    if (replyKey == ReplyKey::reply || reply == table.end()) {
        return table;
    }
    // Shift-R keeps replying to the sender; every other reply key now replies to all.
    const KeyBinding shiftR = KeyBinding::key("R");
    std::vector<KeyBinding> moved;
    std::vector<KeyBinding> kept;
    for (const KeyBinding& binding : reply->second) {
        (binding == shiftR ? kept : moved).push_back(binding);
    }
    // An emptied list is erased, not stored, because a Command without keys has no entry.
    if (kept.empty()) {
        table.erase(reply);
    } else {
        reply->second = kept;
    }
    // Creates the entry if the keymap had none, which is why it may have to be erased again below.
    std::vector<KeyBinding>& replyAll = table[Command::replyAll];
    moved.insert(moved.end(), replyAll.begin(), replyAll.end());
    replyAll = KeyBinding::sorted(std::move(moved));
    if (replyAll.empty()) {
        table.erase(Command::replyAll);
    }
    return table;
}

BindingTable bindings(BaseKeymap keymap, bool selectModeShips) {
    BindingTable table = bindings(keymap);
    if (!selectModeShips) {
        table.erase(Command::toggleSelect);
    }
    return table;
}

} // namespace kestrova
