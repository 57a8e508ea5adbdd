#pragma once

#include "core/commands/Command.hpp"
#include "core/keymap/BaseKeymap.hpp"
#include "core/keymap/KeyOverrides.hpp"
#include "core/keys/ChordAction.hpp"

#include <string>
#include <variant>

namespace kestrova {

/// The one-line notice after a key edit that took keys from elsewhere, with what undoes it.
struct KeymapNotice {
    /// Where the Keymap pane shows it: at a Command's row, a ⌘-shortcut's row or the summary.
    struct Summary {
        bool operator==(const Summary&) const = default;
    };
    using Place = std::variant<Command, ChordAction, Summary>;

    Place place;
    std::string text;
    /// The overrides to restore.
    KeyOverrides undo;
    /// The base keymap those overrides belong to.
    BaseKeymap keymap = BaseKeymap::gmail;

    bool operator==(const KeymapNotice&) const = default;
};

} // namespace kestrova
