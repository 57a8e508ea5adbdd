#pragma once

#include "core/keys/KeyChord.hpp"
#include "core/support/RawValues.hpp"

#include <array>
#include <string_view>

namespace kestrova {

/// The actions that are bound to a ⌘-shortcut rather than to keymap keys.
enum class ChordAction { send, sendAndArchive, commandPalette, snippetPicker, unsubscribeAndBlock };

template <> struct RawValues<ChordAction> {
    static constexpr std::array table{
        RawValue{ChordAction::send, "send"},
        RawValue{ChordAction::sendAndArchive, "sendAndArchive"},
        RawValue{ChordAction::commandPalette, "commandPalette"},
        RawValue{ChordAction::snippetPicker, "snippetPicker"},
        RawValue{ChordAction::unsubscribeAndBlock, "unsubscribeAndBlock"},
    };
};

std::string_view title(ChordAction action);
/// The chord in force when the user has chosen none.
KeyChord defaultChord(ChordAction action);
/// Whether the chord is the only way to trigger the action, so that its Command takes no keymap key.
bool isOnlyKey(ChordAction action);

} // namespace kestrova
