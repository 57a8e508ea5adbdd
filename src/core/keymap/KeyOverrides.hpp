#pragma once

#include "core/commands/Command.hpp"
#include "core/keys/ChordAction.hpp"
#include "core/keys/KeyBinding.hpp"
#include "core/keys/KeyChord.hpp"
#include "core/support/PropertyList.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <vector>

namespace kestrova {

/// The user's changes to one base keymap. A `bindings` entry replaces the Command's whole base
/// list (an empty list leaves it without keys); a `chords` entry replaces an action's chord.
/// Nothing here is validated: the effective keymap checks every binding when it merges.
struct KeyOverrides {
    std::map<Command, std::vector<KeyBinding>> bindings;
    std::map<ChordAction, KeyChord> chords;

    static KeyOverrides none() { return {}; }
    bool isEmpty() const { return bindings.empty() && chords.empty(); }
    std::size_t changeCount() const { return bindings.size() + chords.size(); }

    /// The stored form: "bindings" (Command raw value to binding texts) and "chords" (chord action
    /// raw value to chord label), both always written.
    PropertyList propertyList() const;
    /// Reads the stored form, keeping every entry that can be read. Only a value that is no
    /// dictionary gives nothing.
    static std::optional<KeyOverrides> fromPropertyList(const PropertyList& value);

    bool operator==(const KeyOverrides&) const = default;
};

} // namespace kestrova
