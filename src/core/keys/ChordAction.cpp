/*
 * Keeps the title, default chord and only-key flag of each chord action in one table, which the
 * public functions read through facts.
 */
#include "core/keys/ChordAction.hpp"

namespace kestrova {
namespace {

struct ChordActionFacts {
    std::string_view title;
    Modifiers modifiers;
    std::string_view key;
    bool isOnlyKey;
};

const ChordActionFacts& facts(ChordAction action) {
    // Rows must follow the order of the enum, since its value is the index: commandPalette is 2
    // and reads the third row. A missing row would still compile and leave an empty title at the
    // end.
    static const std::array<ChordActionFacts, caseCount<ChordAction>()> table{{
        {"Send", Modifiers::command, KeyChord::returnKey, true},
        {"Send & Archive", Modifiers{Modifiers::command, Modifiers::shift}, KeyChord::returnKey, true},
        {"Command Palette", Modifiers::command, "k", true},
        {"Snippet Picker", Modifiers::command, ";", true},
        {"Unsubscribe & Block", Modifiers::command, "u", false},
    }};
    return table[static_cast<std::size_t>(action)];
}

} // namespace

std::string_view title(ChordAction action) {
    return facts(action).title;
}

KeyChord defaultChord(ChordAction action) {
    const ChordActionFacts& entry = facts(action);
    return KeyChord(entry.modifiers, entry.key);
}

bool isOnlyKey(ChordAction action) {
    return facts(action).isOnlyKey;
}

} // namespace kestrova
