/*
 * Converts the user's key changes to and from the property list in which they are stored. Writing
 * turns Commands, actions, bindings and chords into texts; reading parses the same texts back and
 * drops each entry it cannot understand, so one bad entry does not cost the user the others.
 * Whether a binding fits its Command is not asked here.
 */
#include "core/keymap/KeyOverrides.hpp"

namespace kestrova {
namespace {

constexpr const char* bindingsKey = "bindings";
constexpr const char* chordsKey = "chords";

// A missing field and a field of another type both give nullptr, which the entry readers below
// turn into an empty map. A stored form without "chords" therefore still reads, with no chord
// changes.
const PropertyList::Dictionary* dictionaryField(const PropertyList& value, const char* key) {
    const PropertyList* field = value.find(key);
    return field ? field->dictionary() : nullptr;
}

// An array whose every element failed to read falls back to the base keys; an array that was
// empty to begin with means the Command has no keys.
std::optional<std::vector<KeyBinding>> readBindings(const PropertyList& value) {
    const PropertyList::Array* texts = value.array();
    if (!texts) {
        return std::nullopt;
    }
    std::vector<KeyBinding> bindings;
    for (const PropertyList& element : *texts) {
        const std::string* text = element.string();
        if (auto binding = text ? KeyBinding::fromText(*text) : std::nullopt) {
            bindings.push_back(std::move(*binding));
        }
    }
    // With one readable text and one number in the array, the readable binding is kept. With only
    // the number, the Command gets no entry at all, since an empty list would take away its keys.
    if (!texts->empty() && bindings.empty()) {
        return std::nullopt;
    }
    return bindings;
}

std::map<Command, std::vector<KeyBinding>> readBindingEntries(const PropertyList::Dictionary* entries) {
    std::map<Command, std::vector<KeyBinding>> result;
    if (!entries) {
        return result;
    }
    for (const auto& [key, value] : *entries) {
        // A name that matches no Command skips its entry before the value is looked at.
        const std::optional<Command> command = fromRawValue<Command>(key);
        std::optional<std::vector<KeyBinding>> bindings = command ? readBindings(value) : std::nullopt;
        if (bindings) {
            result.emplace(*command, std::move(*bindings));
        }
    }
    return result;
}

std::map<ChordAction, KeyChord> readChordEntries(const PropertyList::Dictionary* entries) {
    std::map<ChordAction, KeyChord> result;
    if (!entries) {
        return result;
    }
    for (const auto& [key, value] : *entries) {
        const std::optional<ChordAction> action = fromRawValue<ChordAction>(key);
        const std::string* text = value.string();
        std::optional<KeyChord> chord = action && text ? KeyChord::parse(*text) : std::nullopt;
        if (chord) {
            result.emplace(*action, std::move(*chord));
        }
    }
    return result;
}

} // namespace

PropertyList KeyOverrides::propertyList() const {
    PropertyList::Dictionary storedBindings;
    // A Command with an empty list is written as an empty array, not left out, so that reading it
    // back still means "no keys".
    for (const auto& [command, list] : bindings) {
        PropertyList::Array texts;
        for (const KeyBinding& binding : list) {
            texts.emplace_back(binding.text());
        }
        storedBindings.emplace(std::string(rawValue(command)), std::move(texts));
    }
    PropertyList::Dictionary storedChords;
    for (const auto& [action, chord] : chords) {
        // The label doubles as the stored text and is read back with `KeyChord::parse`, so a chord
        // survives storage only if its label parses to the same chord.
        storedChords.emplace(std::string(rawValue(action)), chord.label());
    }
    return PropertyList::Dictionary{{bindingsKey, std::move(storedBindings)},
                                    {chordsKey, std::move(storedChords)}};
}

std::optional<KeyOverrides> KeyOverrides::fromPropertyList(const PropertyList& value) {
    if (!value.dictionary()) {
        return std::nullopt;
    }
    return KeyOverrides{
        .bindings = readBindingEntries(dictionaryField(value, bindingsKey)),
        .chords = readChordEntries(dictionaryField(value, chordsKey)),
    };
}

} // namespace kestrova
