/*
 * Checks KeyChord, a set of modifiers plus one key, from construction through label, parsing and
 * matching to the built-in sets of reserved chords. Construction normalises its input, so chords
 * written differently compare equal. label() and parse() must be inverses, which is tested over
 * many keys and each modifier combination. The parsed() helper is used where a test wants a chord
 * from readable text.
 */
#include "core/keys/KeyChord.hpp"

#include "support/core/keys/KeyPresses.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

// Reports a failed parse but still returns a chord, one with an empty key, so the calling test
// goes on and no empty optional is dereferenced.
KeyChord parsed(std::string_view text) {
    std::optional<KeyChord> chord = KeyChord::parse(text);
    EXPECT_TRUE(chord.has_value()) << text;
    return chord.value_or(KeyChord({}, ""));
}

TEST(KeyChord, KeepsOnlyChordModifiersAndLowercasesTheKey) {
    // Function and Caps Lock are dropped at construction, leaving command and shift, and the
    // capital K becomes k. Without this the same shortcut could exist as several unequal chords.
    const KeyChord chord({Modifiers::command, Modifiers::function, Modifiers::capsLock, Modifiers::shift},
                         "K");
    EXPECT_EQ(chord.modifiers(), commandShift);
    EXPECT_EQ(chord.key(), "k");
    // Neither the third field of KeyInput nor the order of the glyphs in the text affects the
    // resulting chord.
    EXPECT_EQ(KeyChord(KeyInput{"K", commandShift, true}), parsed("⇧⌘K"));
    EXPECT_EQ(KeyChord(Modifiers::command, "ẞ").key(), "ß");
}

// Glyphs are written as ⌃⌥⌘⇧ whatever order the modifiers were given in. The key is shown in
// uppercase only if that can be undone: σ becomes Σ and lowercases back to σ, but ς would also
// become Σ and come back as σ, so it is left alone.
TEST(KeyChordLabel, WritesGlyphsInFixedOrderThenTheKey) {
    const struct {
        Modifiers modifiers;
        std::string key;
        std::string label;
    } cases[] = {
        {commandShift, "\r", "⌘⇧Return"},
        {{Modifiers::control, Modifiers::option, Modifiers::command}, "[", "⌃⌥⌘["},
        {Modifiers::chord.unionWith(Modifiers::shift), "a", "⌃⌥⌘⇧A"},
        {Modifiers::command, "k", "⌘K"},
        {Modifiers::command, ";", "⌘;"},
        {{Modifiers::control, Modifiers::command}, "1", "⌃⌘1"},
        {{}, "x", "X"},
        // Keys whose uppercase is no single character that lowercases back stay as they are.
        {Modifiers::command, "ß", "⌘ß"},
        {Modifiers::command, "ﬁ", "⌘ﬁ"},
        {Modifiers::command, "ς", "⌘ς"},
        {Modifiers::command, "σ", "⌘Σ"},
        {Modifiers::command, "İ", "⌘I\u0307"}, // the key lowercases to i with a combining dot above
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(KeyChord(testCase.modifiers, testCase.key).label(), testCase.label) << testCase.label;
    }
}

// Glyphs add to a set, so their order and repeats don't matter: "⌘⌘⇧K" is just ⌘⇧K. After the
// glyphs exactly one key must remain, either a single character or the exact word Return. Glyphs
// alone, or a glyph after the key, give nullopt.
TEST(KeyChordParse, ReadsGlyphsInAnyOrderThenOneKey) {
    const struct {
        std::string text;
        std::optional<KeyChord> chord;
    } cases[] = {
        {"⇧⌘Return", KeyChord(commandShift, "\r")},
        {"⌘⇧Return", KeyChord(commandShift, "\r")},
        {"⌘⌘⇧K", KeyChord(commandShift, "k")},
        {"⌘K", KeyChord(Modifiers::command, "k")},
        {"k", KeyChord({}, "k")},
        {"Return", KeyChord({}, "\r")},
        {"⌘é", KeyChord(Modifiers::command, "é")},
        // A combining mark after the glyphs is a key of its own, not part of the glyph.
        {"⌘\u0301", KeyChord(Modifiers::command, "\u0301")},
        {"⌘return", std::nullopt},
        {"⌘RETURN", std::nullopt},
        {"⌘KK", std::nullopt},
        {"⌘", std::nullopt},
        {"⌃⌥⌘⇧", std::nullopt},
        {"", std::nullopt},
        {"K⌘", std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(KeyChord::parse(testCase.text), testCase.chord) << testCase.text;
    }
}

// The label is the stored form of a chord override: one that did not parse back would be lost.
TEST(KeyChordParse, ReadsBackTheLabelOfEveryChordOfOneCharacter) {
    // Chosen for awkward cases: control characters, letters whose case mapping is irregular,
    // combining marks, emoji and a byte that isn't valid UTF-8.
    const std::string keys[] = {
        "a", "z", "A", "Z", "0", "9",  ",",  ";",    "'",       "\\",     "[",  "]", "`",        "?",
        "/", "=", "-", ".", " ", "\t", "\r", "\x1B", "ß",       "ẞ",      "ﬁ",  "ŉ", "İ",        "ı",
        "ς", "Σ", "ǅ", "ΐ", "ǰ", "Ω",  "K",  "é",    "e\u0301", "\u0301", "日", "😀", "👍🏽", "\xFF",
    };
    // Six modifier bits give 64 raw values, so this runs through each combination. Values with the
    // Function or Caps Lock bit collapse to a chord already seen, which must read back just the
    // same.
    for (unsigned raw = 0; raw < 64; ++raw) {
        for (const std::string& key : keys) {
            const KeyChord chord(Modifiers(static_cast<std::uint8_t>(raw)), key);
            EXPECT_EQ(KeyChord::parse(chord.label()), chord) << chord.label();
        }
    }
}

// matches() is stricter than the constructor: a press with Caps Lock or Function held doesn't
// match, although a chord built from those modifiers would drop them. Letter case is ignored, and
// the third KeyInput field makes no difference.
TEST(KeyChordMatches, NeedsTheSameModifiersAndKeyInAnyCase) {
    const KeyChord chord(Modifiers::command, "k");
    const struct {
        KeyInput input;
        bool matches;
    } cases[] = {
        {{"k", Modifiers::command}, true},
        {{"K", Modifiers::command}, true},
        {{"k", Modifiers::command, true}, true},
        {{"k", {Modifiers::command, Modifiers::capsLock}}, false},
        {{"k", {Modifiers::command, Modifiers::function}}, false},
        {{"k", {Modifiers::command, Modifiers::option}}, false},
        {{"k", {}}, false},
        {{"j", Modifiers::command}, false},
        {{"", Modifiers::command}, false},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(chord.matches(testCase.input), testCase.matches)
            << testCase.input.character << " " << int(testCase.input.modifiers.rawValue());
    }
    // A shifted chord needs shift in the press too, and Return is compared as the character "\r",
    // not as its name.
    EXPECT_TRUE(KeyChord(commandShift, "\r").matches(KeyInput{"\r", commandShift}));
}

TEST(KeyChordSets, HoldTheSystemsAndMailsShortcuts) {
    const auto& system = KeyChord::systemChords();
    const auto& mail = KeyChord::mailChords();
    // The exact sizes catch an entry added, lost or merged with a duplicate; the lookups below
    // only sample the contents.
    EXPECT_EQ(system.size(), 17u);
    EXPECT_EQ(mail.size(), 109u);
    EXPECT_TRUE(system.contains(parsed("⇧⌘/")));
    EXPECT_TRUE(system.contains(parsed("⌘?")));
    // The two spellings are different chords, because shift is never folded into the character it
    // produces. The system set therefore has to hold both.
    EXPECT_NE(parsed("⇧⌘/"), parsed("⌘?"));
    EXPECT_TRUE(system.contains(parsed("⇧⌘`")));
    EXPECT_TRUE(system.contains(parsed("⌘,")));
    // ⌘, belongs to both sets, so they overlap and a caller can't treat them as disjoint.
    EXPECT_TRUE(mail.contains(parsed("⌘,")));
    for (const char* text : {"⌘1", "⌃⌘9", "⌘K", "⌘;", "⌘U", "⇧⌘\\", "⌃⌥⌘]", "⌥⌘0"}) {
        EXPECT_TRUE(mail.contains(parsed(text))) << text;
    }
    // Near misses show the limits of the set: ⌥⌘0 is in it but ⌥⌘9 is not.
    EXPECT_FALSE(mail.contains(parsed("⌘Return")));
    EXPECT_FALSE(mail.contains(parsed("⌥⌘9")));
}

} // namespace
} // namespace kestrova
