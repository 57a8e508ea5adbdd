#include "core/keys/KeyChord.hpp"

#include "core/support/Text.hpp"

#include <array>
#include <initializer_list>
#include <utility>

namespace kestrova {
namespace {

struct Glyph {
    std::string_view text;
    Modifiers modifier;
};

/// The modifier glyphs in the order a label writes them, Shift last.
constexpr std::array glyphs{
    Glyph{"⌃", Modifiers::control},
    Glyph{"⌥", Modifiers::option},
    Glyph{"⌘", Modifiers::command},
    Glyph{"⇧", Modifiers::shift},
};

constexpr std::string_view returnKeyText = "Return";
constexpr Modifiers chordMembers{Modifiers::shift, Modifiers::control, Modifiers::option, Modifiers::command};

const Glyph* leadingGlyph(std::string_view text) {
    for (const Glyph& glyph : glyphs) {
        if (text.starts_with(glyph.text)) {
            return &glyph;
        }
    }
    return nullptr;
}

/// The key uppercased when that is one character that lowercases back to the key; otherwise the
/// key as it is, so that the label still parses to the same chord ("ß" would become "SS").
std::string displayedKey(const std::string& key) {
    std::string upper = text::uppercased(key);
    if (text::isSingleCharacter(upper) && text::lowercased(upper) == key) {
        return upper;
    }
    return key;
}

std::unordered_set<KeyChord> parsedChords(std::initializer_list<std::string_view> texts) {
    std::unordered_set<KeyChord> chords;
    for (std::string_view text : texts) {
        if (auto chord = KeyChord::parse(text)) {
            chords.insert(std::move(*chord));
        }
    }
    return chords;
}

} // namespace

KeyChord::KeyChord(Modifiers modifiers, std::string_view key)
    : modifiers_(modifiers.intersection(chordMembers)), key_(text::lowercased(key)) {}

KeyChord::KeyChord(const KeyInput& input) : KeyChord(input.modifiers, input.character) {}

std::optional<KeyChord> KeyChord::parse(std::string_view text) {
    Modifiers modifiers;
    // Glyphs are read scalar by scalar, so a combining key after them stays a key of its own
    // instead of joining the glyph into one character.
    while (const Glyph* glyph = leadingGlyph(text)) {
        modifiers.insert(glyph->modifier);
        text.remove_prefix(glyph->text.size());
    }
    if (text == returnKeyText) {
        return KeyChord(modifiers, returnKey);
    }
    if (!text::isSingleCharacter(text)) {
        return std::nullopt;
    }
    return KeyChord(modifiers, text);
}

std::string KeyChord::label() const {
    std::string label;
    for (const Glyph& glyph : glyphs) {
        if (modifiers_.contains(glyph.modifier)) {
            label += glyph.text;
        }
    }
    label += key_ == returnKey ? std::string(returnKeyText) : displayedKey(key_);
    return label;
}

bool KeyChord::matches(const KeyInput& input) const {
    // Modifiers first: most presses fail there and never need their key lowercased.
    return input.modifiers == modifiers_ && text::lowercased(input.character) == key_;
}

const std::unordered_set<KeyChord>& KeyChord::systemChords() {
    static const std::unordered_set<KeyChord> chords =
        parsedChords({"⌘Q", "⌘H", "⌥⌘H", "⌘M", "⌥⌘M", "⌘`", "⇧⌘`", "⌘,", "⇧⌘3", "⇧⌘4", "⇧⌘5", "⌃⌘Q", "⇧⌘Q",
                      "⌥⇧⌘Q", "⌃⌘F", "⇧⌘/", "⌘?"});
    return chords;
}

const std::unordered_set<KeyChord>& KeyChord::mailChords() {
    static const std::unordered_set<KeyChord> chords = parsedChords(
        {// ⌘ and ⌃⌘ with each digit.
         "⌘1", "⌃⌘1", "⌘2", "⌃⌘2", "⌘3", "⌃⌘3", "⌘4", "⌃⌘4", "⌘5", "⌃⌘5", "⌘6", "⌃⌘6", "⌘7", "⌃⌘7", "⌘8",
         "⌃⌘8", "⌘9", "⌃⌘9",
         // The other shortcuts of the menus.
         "⌘,", "⌘N", "⌥⌘N", "⌥⇧⌘N", "⌘T", "⌘O", "⌘W", "⇧⌘W", "⌥⌘W", "⌘S", "⇧⌘S", "⇧⌘A", "⌘P", "⇧⌘P", "⌘Z",
         "⇧⌘Z", "⌘X", "⌘C", "⌘V", "⌥⇧⌘V", "⌘A", "⌥⌘A", "⌘K", "⌘F", "⌥⌘F", "⌘G", "⇧⌘G", "⌘E", "⌘J", "⌘;",
         "⇧⌘;", "⌘'", "⌥⌘'", "⌘D", "⌥⌘K", "⌥⌘I", "⇧⌘V", "⌃⌘T", "⌘Y", "⌥⌘B", "⌥⌘R", "⇧⌘H", "⌥⌘U", "⇧⌘M", "⌥⌘T",
         "⇧⌘\\", "⇧⌘]", "⇧⌘[", "⌥⌘S", "⌘L", "⌥⌘L", "⌃⌘S", "⌥⇧⌘H", "⌥⌘1", "⌥⌘2", "⌥⌘3", "⌥⌘4", "⌥⌘5", "⇧⌘N",
         "⇧⌘O", "⌥⌘J", "⇧⌘K", "⌃⌘[", "⌃⌘]", "⌃⌥⌘[", "⌃⌥⌘]", "⇧⌘D", "⌘R", "⇧⌘R", "⇧⌘F", "⇧⌘E", "⌃⌘A", "⇧⌘L",
         "⇧⌘U", "⇧⌘J", "⌃⇧⌘M", "⌃⌘M", "⌘B", "⌘I", "⌘U", "⌘=", "⇧⌘=", "⌘-", "⌘]", "⌘[", "⇧⌘T", "⌥⌘C", "⌥⌘V",
         "⇧⌘C", "⌘0", "⌥⌘0"});
    return chords;
}

} // namespace kestrova
