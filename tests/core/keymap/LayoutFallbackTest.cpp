/*
 * Checks how key presses and keymap characters are matched through a keyboard layout. A
 * LayoutFallback is built from a LayoutScan, which holds what the physical keys type on each
 * modifier layer, and from the set of characters the keymap uses, which decides when an Option
 * character is read as a key. The tests go both ways: input and recordingInput turn a press into a
 * character, while reach and keystrokeTyping look for the key that types one. Label and note then
 * put the result into words for the user. A layout that is not Latin borrows from its Command
 * layer, so a Russian keyboard can still give j.
 */
#include "core/keymap/LayoutFallback.hpp"

#include "core/keymap/BaseKeymaps.hpp"
#include "support/core/keys/LayoutFixtures.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::Keys;
using fixtures::row;

const Modifiers noModifiers{};
const Modifiers optionShift{Modifiers::option, Modifiers::shift};

// Passes the keymap's real characters, so that an Option character among them, such as # on a
// British layout, is read as a key. Tests that build a LayoutFallback directly pass an empty or
// hand-made set to see the behaviour without them.
LayoutFallback gmailOn(LayoutScan scan) {
    return LayoutFallback(std::move(scan), Keymap::characters());
}

// Built on first use and kept until the program ends, so the tables can hold pointers and
// references to it. The layouts below work the same way.
const LayoutFallback& us() {
    static const LayoutFallback fallback = gmailOn(fixtures::usScan());
    return fallback;
}
const LayoutFallback& british() {
    static const LayoutFallback fallback = gmailOn(fixtures::britishScan());
    return fallback;
}
const LayoutFallback& german() {
    static const LayoutFallback fallback = gmailOn(fixtures::germanScan());
    return fallback;
}
const LayoutFallback& french() {
    static const LayoutFallback fallback = gmailOn(fixtures::frenchScan());
    return fallback;
}
const LayoutFallback& russian() {
    static const LayoutFallback fallback = gmailOn(fixtures::russianScan());
    return fallback;
}

// Leaves the remaining fields of the press at their defaults. Rows about Fn or Caps Lock write out
// the KeyPress instead.
KeyPress pressKey(std::uint16_t keyCode, Modifiers modifiers = {}) {
    return KeyPress{keyCode, modifiers};
}

// The kind of keyboard decides which key codes are searched. ANSI has 47 keys, ISO has 48 with key
// 10 among them, and JIS has 49 with 93 and 94 but without key 10.
TEST(LayoutFallbackPhysicalKeys, FollowTheKeyCodeRule) {
    const struct {
        KeyboardKind kind;
        std::size_t count;
        bool hasSectionKey;
        bool hasJisKeys;
    } cases[] = {
        {KeyboardKind::ansi, 47, false, false},
        {KeyboardKind::iso, 48, true, false},
        {KeyboardKind::jis, 49, false, true},
    };
    for (const auto& testCase : cases) {
        const std::vector<std::uint16_t>& keys = LayoutFallback::physicalKeys(testCase.kind);
        // Counting to exactly one also catches a key code that is listed twice.
        const auto has = [&](std::uint16_t keyCode) { return std::ranges::count(keys, keyCode) == 1; };
        SCOPED_TRACE(rawValue(testCase.kind));
        EXPECT_EQ(keys.size(), testCase.count);
        EXPECT_TRUE(std::ranges::is_sorted(keys));
        EXPECT_TRUE(has(0));
        EXPECT_TRUE(has(50));
        EXPECT_FALSE(has(36)); // Return
        EXPECT_FALSE(has(48)); // Tab
        EXPECT_FALSE(has(49)); // Space
        EXPECT_FALSE(has(53)); // Escape
        EXPECT_EQ(has(10), testCase.hasSectionKey);
        EXPECT_EQ(has(93) && has(94), testCase.hasJisKeys);
    }
}

TEST(LayoutFallbackPhysicalKeys, OnlyTheKeyboardsKeysAreSearched) {
    // § is on key 10, which ANSI keyboards lack, and on Option-6.
    EXPECT_EQ(us().reach("§"), KeyReach::option({22, Modifiers::option, "6"}));
    // Key 10 exists on an ISO keyboard, and its plain § is found before the Option layer is tried.
    // The same layout therefore gives typed here and option above.
    EXPECT_EQ(gmailOn(fixtures::usScan(KeyboardKind::iso)).reach("§"),
              KeyReach::typed({10, noModifiers, "§"}));

    const Keys yenKeys{{93, "¥"}, {94, "_"}};
    // The scan holds ¥ on key 93 for all the kinds, but only JIS counts 93 as a physical key. For
    // the others ¥ must be unreachable although the layout data contains it.
    for (KeyboardKind kind : allCases<KeyboardKind>()) {
        const LayoutFallback fallback(
            LayoutScan::fromLayers("jis", kind, row(fixtures::usPlain, yenKeys), {}, {}, {}, {}, {}), {});
        EXPECT_EQ(fallback.reach("¥").isUnreachable(), kind != KeyboardKind::jis) << rawValue(kind);
    }
}

// Full-width forms lie 0xFEE0 above their ASCII characters: ｊ is U+FF4A and j is U+006A. The
// ideographic space and the brackets 【】 lie outside that block and are folded as well. Other text,
// such as the middle dot or é, passes through unchanged.
TEST(LayoutFallbackFold, TurnsFullWidthFormsIntoAscii) {
    const struct {
        std::string text;
        std::string folded;
    } cases[] = {
        {"ｊ", "j"},
        {"！", "!"},
        {"～", "~"},
        {"｟", "｟"}, // U+FF5F lies past the
                      // full-width ASCII block
        {"\xE3\x80\x80", " "},
        {"【】", "[]"},
        {"Ａ·ｂ", "A·b"},
        {"é", "é"},
        {"", ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(LayoutFallback::fold(testCase.text), testCase.folded) << testCase.text;
    }
}

TEST(LayoutFallbackFold, FullWidthLayoutTypesAscii) {
    // The position in a row string is the key code, so ｅ stands at 14, and ∅ fills a place without
    // a character. The 17 full-width letters count as Latin only because they are folded first.
    const LayoutFallback fullWidth = gmailOn(LayoutScan::fromLayers(
        "com.example.fullwidth", KeyboardKind::jis, row("ａｓｄｆｈｇｚｘｃｖ∅ｂｑｗｅｒｙｔ"),
        row("ＡＳＤＦＨＧＺＸＣＶ∅ＢＱＷＥＲＹＴ"), {}, {}, {}, {}));
    EXPECT_TRUE(fullWidth.isLatin());
    EXPECT_EQ(fullWidth.input(pressKey(14), false), (KeyInput{"e", noModifiers, false}));
    EXPECT_EQ(fullWidth.reach("E"), KeyReach::typed({14, Modifiers::shift, "E"}));
}

TEST(LayoutFallbackConstruction, LatinNeedsMoreThanTwelveLetters) {
    const auto latin = [](std::string_view letters) {
        // Upper and lower case of one letter count once; key 10 is no ANSI key.
        const std::string plain = "∅∅∅∅∅∅∅∅∅∅z" + std::string(letters);
        return LayoutFallback(LayoutScan::fromLayers("id", KeyboardKind::ansi, row(plain),
                                                     row(text::uppercased(plain)), {}, {}, {}, {}),
                              {})
            .isLatin();
    };
    // These letters lie on keys 11 to 22. If the z on key 10 were counted too, there would be
    // thirteen and the layout would pass as Latin.
    EXPECT_FALSE(latin("abcdefghijkl"));
    EXPECT_TRUE(latin("abcdefghijklm"));

    const struct {
        const LayoutFallback* fallback;
        bool isLatin;
        // Characters the keymap uses that this layout types only with Option. A character that
        // can't be typed at all is not among them: Russian lacks # altogether, and its set is
        // empty.
        std::set<std::string> optionOnly;
    } cases[] = {
        {&us(), true, {}},
        {&british(), true, {"#"}},
        {&german(), true, {"[", "]"}},
        {&french(), true, {"[", "]"}},
        {&russian(), false, {}},
        {&LayoutFallback::none(), false, {}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.fallback->scan().layoutID);
        EXPECT_EQ(testCase.fallback->isLatin(), testCase.isLatin);
        EXPECT_EQ(testCase.fallback->optionOnly(), testCase.optionOnly);
    }
}

// A letter is shown as its capital, but only if that is a single letter, so ß stays as it is. A
// digit typed with Shift is preferred to a plain symbol, as on French key 18, but not to a plain
// letter: key 19 shows É. When the plain layer is dead, the Shift character takes its place.
TEST(LayoutFallbackKeyCap, ShowsWhatTheCapCarries) {
    const struct {
        const LayoutFallback* fallback;
        std::uint16_t keyCode;
        std::string keyCap;
    } cases[] = {
        {&us(), 0, "A"},
        {&us(), 42, "\\"},
        {&us(), 20, "3"},
        {&german(), 33, "Ü"},
        {&german(), 27, "ß"}, // its capital SS is two letters
        {&german(), 24, "´"}, // dead on both layers: the dead-key cap
        {&german(), 50, "°"}, // dead plainly, ° with Shift
        {&french(), 18, "1"}, // & plainly, the digit with Shift
        {&french(), 23, "5"},
        {&french(), 27, ")"},
        {&french(), 19, "É"},
        {&french(), 42, "£"},
        {&french(), 33, "^"},
        {&russian(), 38, "О"},
        {&russian(), 20, "3"},
        {&us(), 126, "\xEF\x9C\x80"}, // an arrow key types no text: the shifted character
        {&us(), 200, ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.fallback->keyCap(testCase.keyCode), testCase.keyCap)
            << testCase.fallback->scan().layoutName << " " << testCase.keyCode;
    }
}

// A key on a non-Latin layout keeps its own character if that is ASCII. Otherwise the Command
// layer's character is used, in upper case when Shift is down, so Russian key 38 gives j and J. A
// dead key and an unknown key code both give empty text.
TEST(LayoutFallbackTyped, NonLatinKeysGiveTheirCommandLayerLetters) {
    const struct {
        const LayoutFallback* fallback;
        std::uint16_t keyCode;
        bool shift;
        std::string typed;
    } cases[] = {
        {&us(), 38, false, "j"},      {&us(), 38, true, "J"},
        {&russian(), 38, false, "j"}, {&russian(), 38, true, "J"}, // the ⌘ layer's letter, uppercased
        {&russian(), 20, true, "3"},  // № is no ASCII: the ⌘ layer's 3 instead
        {&russian(), 22, true, ":"},  // ASCII already
        {&russian(), 44, false, "."}, // ASCII already, though ⌘ types /
        {&german(), 33, false, "ü"},  // Latin layouts keep their own letters
        {&german(), 24, false, ""},   {&russian(), 300, false, ""},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.fallback->typed(testCase.keyCode, testCase.shift), testCase.typed)
            << testCase.fallback->scan().layoutName << " " << testCase.keyCode;
    }
}

// The layers with Option come last, so a character counts as an Option character only if neither
// the plain nor the Shift layer types it. German [ needs Option-5, and French ] needs Option-Shift
// on key 27. A character that only a dead key produces, such as ^ on German, is unreachable.
TEST(LayoutFallbackReach, FindsTheFirstKeyOnTheFirstLayer) {
    const struct {
        const LayoutFallback* fallback;
        std::string character;
        // The last part of a keystroke is the key's cap, not the character sought: # on a US
        // layout gives key 20 with Shift and the cap 3. On Russian the caps are Cyrillic although
        // the search is for Latin letters, so j is found under О.
        KeyReach reach;
    } cases[] = {
        {&us(), "a", KeyReach::typed({0, noModifiers, "A"})},
        {&us(), "#", KeyReach::typed({20, Modifiers::shift, "3"})},
        {&us(), "", KeyReach::unreachable()},
        {&us(), "é", KeyReach::unreachable()}, // only through the dead key Option-E
        {&german(), "z", KeyReach::typed({16, noModifiers, "Z"})},
        {&german(), "y", KeyReach::typed({6, noModifiers, "Y"})},
        {&german(), "/", KeyReach::typed({26, Modifiers::shift, "7"})},
        {&german(), "[", KeyReach::option({23, Modifiers::option, "5"})},
        {&german(), "\\", KeyReach::option({26, optionShift, "7"})},
        {&german(), "^", KeyReach::unreachable()},
        {&german(), "<", KeyReach::typed({10, noModifiers, "<"})},
        {&french(), "a", KeyReach::typed({12, noModifiers, "A"})},
        {&french(), "1", KeyReach::typed({18, Modifiers::shift, "1"})},
        {&french(), "#", KeyReach::typed({10, Modifiers::shift, "@"})},
        {&french(), "]", KeyReach::option({27, optionShift, ")"})},
        {&british(), "#", KeyReach::option({20, Modifiers::option, "3"})},
        {&russian(), "j", KeyReach::typed({38, noModifiers, "О"})},
        {&russian(), "J", KeyReach::typed({38, Modifiers::shift, "О"})},
        {&russian(), "[", KeyReach::typed({33, noModifiers, "Х"})},
        {&russian(), "о", KeyReach::unreachable()}, // the Cyrillic letter itself is read as j
        {&russian(), "#", KeyReach::unreachable()},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.fallback->reach(testCase.character), testCase.reach)
            << testCase.fallback->scan().layoutName << " " << testCase.character;
    }
}

// A held Shift turns a letter into its capital before the search: n with Shift is looked up as N
// and found on key 45 with Shift. Shift can also come from the layout alone, as for ; on German,
// which is on the comma key's Shift layer. Text that no key types gives nullopt.
TEST(LayoutFallbackKeystrokeTyping, TypesTheTextWithShiftOnlyWhereTheLayoutNeedsIt) {
    const struct {
        const LayoutFallback& layout;
        std::string_view text;
        bool shiftHeld;
        std::optional<Keystroke> expected;
    } cases[] = {
        {us(), "N", false, Keystroke{45, Modifiers::shift, "N"}},
        {us(), "n", true, Keystroke{45, Modifiers::shift, "N"}},
        {us(), "n", false, Keystroke{45, noModifiers, "N"}},
        {us(), ";", false, Keystroke{41, noModifiers, ";"}},
        {us(), ":", false, Keystroke{41, Modifiers::shift, ";"}},
        {german(), ";", false, Keystroke{43, Modifiers::shift, ","}},
        // Shift held beside punctuation is in the text already.
        {german(), ",", true, Keystroke{43, noModifiers, ","}},
        {german(), "[", false, Keystroke{23, Modifiers::option, "5"}},
        // ß has no capital of one letter: it stays itself.
        {german(), "ß", true, Keystroke{27, noModifiers, "ß"}},
        {russian(), "j", false, Keystroke{38, noModifiers, "О"}},
        {us(), "é", false, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.layout.keystrokeTyping(c.text, c.shiftHeld), c.expected)
            << c.layout.scan().layoutID << ": " << c.text << (c.shiftHeld ? " with Shift" : "");
    }
}

// An Option press is read as the Option character only if the keymap uses it, and Option is then
// dropped from the modifiers: British Option-3 becomes a bare #. Otherwise the key is read without
// Option and the modifier stays, as in a with Option on a US layout. Adding Control also keeps the
// plain key, so Control-Option-3 gives 3 with both modifiers.
TEST(LayoutFallbackInput, ReadsPressesThroughTheLayout) {
    const struct {
        const LayoutFallback* fallback;
        KeyPress press;
        // Shift stays in the modifiers although the capital letter already shows it. Return and
        // Escape do not depend on the layout, so they work even with LayoutFallback::none(), where
        // the letter keys give empty text.
        KeyInput input;
    } cases[] = {
        {&us(), pressKey(0), {"a", noModifiers, false}},
        {&us(), pressKey(0, Modifiers::shift), {"A", Modifiers::shift, false}},
        {&us(),
         pressKey(0, {Modifiers::command, Modifiers::shift}),
         {"A", {Modifiers::command, Modifiers::shift}, false}},
        {&us(), pressKey(0, Modifiers::control), {"a", Modifiers::control, false}},
        {&us(), pressKey(0, Modifiers::option), {"a", Modifiers::option, false}}, // å is no keymap character
        {&us(), pressKey(36, Modifiers::shift), {"\r", Modifiers::shift, false}},
        {&us(), pressKey(53), {"\x1B", noModifiers, false}},
        {&us(), KeyPress{38, noModifiers, false, false, true}, {"j", noModifiers, true}},
        {&us(), pressKey(38, Modifiers(0xC0)), {"j", noModifiers, false}}, // unknown flags are ignored
        {&russian(), pressKey(38), {"j", noModifiers, false}},
        {&russian(), pressKey(38, Modifiers::shift), {"J", Modifiers::shift, false}},
        {&russian(), pressKey(38, Modifiers::command), {"j", Modifiers::command, false}},
        {&russian(), pressKey(38, Modifiers::control), {"j", Modifiers::control, false}},
        {&british(), pressKey(20, Modifiers::option), {"#", noModifiers, false}},
        {&british(), pressKey(20, optionShift), {"£", optionShift, false}}, // ‹ is no keymap character
        {&british(),
         pressKey(20, {Modifiers::option, Modifiers::control}),
         {"3", {Modifiers::option, Modifiers::control}, false}},
        {&german(), pressKey(22, Modifiers::option), {"]", noModifiers, false}},
        {&german(), pressKey(24), {"", noModifiers, false}}, // a dead key
        {&LayoutFallback::none(), pressKey(0), {"", noModifiers, false}},
        {&LayoutFallback::none(), pressKey(36), {"\r", noModifiers, false}},
        {&LayoutFallback::none(), pressKey(53, Modifiers::command), {"\x1B", Modifiers::command, false}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.fallback->input(testCase.press, false), testCase.input)
            << testCase.fallback->scan().layoutName << " " << testCase.press.keyCode << " "
            << int(testCase.press.modifiers.rawValue());
    }
}

TEST(LayoutFallbackInput, OptionShiftCharacterTheKeymapNeedsKeepsShiftAlone) {
    // The set names the backslash, which German types with Option-Shift-7, so Option is dropped
    // there and Shift stays. Option-7 alone types a character outside the set and is therefore
    // read as a plain 7 with Option.
    const LayoutFallback german(fixtures::germanScan(), {"\\", "["});
    EXPECT_EQ(german.input(pressKey(26, optionShift), false), (KeyInput{"\\", Modifiers::shift, false}));
    EXPECT_EQ(german.input(pressKey(26, Modifiers::option), false),
              (KeyInput{"7", Modifiers::option, false}));
}

// Fn counts only on keys that type text, because macOS also sets the Fn flag for arrow keys
// pressed without it. Caps Lock is reported only while VoiceOver runs, since it can serve as
// VoiceOver's own modifier; at other times it must not keep a key from matching.
TEST(LayoutFallbackInput, FnMarksTextKeysAndCapsLockMarksVoiceOverPresses) {
    const struct {
        KeyPress press;
        bool voiceOverRunning;
        Modifiers modifiers;
    } cases[] = {
        {KeyPress{14, noModifiers, true}, false, Modifiers::function},
        {KeyPress{126, noModifiers, true}, false, noModifiers}, // an arrow key types no text
        {KeyPress{36, noModifiers, true}, false, noModifiers},
        {KeyPress{14, noModifiers, false, true}, false, noModifiers},
        {KeyPress{14, noModifiers, false, true}, true, Modifiers::capsLock},
        {KeyPress{14, Modifiers::command, true, true},
         true,
         {Modifiers::command, Modifiers::function, Modifiers::capsLock}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(us().input(testCase.press, testCase.voiceOverRunning).modifiers, testCase.modifiers)
            << testCase.press.keyCode << " fn " << testCase.press.fnHeld << " caps "
            << testCase.press.capsLockHeld << " voiceOver " << testCase.voiceOverRunning;
    }
}

// Recording has to accept characters the keymap doesn't use yet, so the empty set given here makes
// no difference: Option-5 is taken as [. Shift is dropped together with Option, so the backslash
// comes out bare, while input keeps Shift for it. With Command, Control or Fn also held, the plain
// key is reported with all its modifiers.
TEST(LayoutFallbackRecordingInput, TakesOptionCharactersAsThemselves) {
    const LayoutFallback germanWithoutKeymap(fixtures::germanScan(), {});
    const struct {
        KeyPress press;
        KeyInput input;
    } cases[] = {
        {pressKey(23, Modifiers::option), {"[", noModifiers, false}},
        {pressKey(26, optionShift), {"\\", noModifiers, false}},
        {KeyPress{23, Modifiers::option, false, false, true}, {"[", noModifiers, true}},
        {pressKey(23, {Modifiers::option, Modifiers::command}),
         {"5", {Modifiers::option, Modifiers::command}, false}},
        {pressKey(23, {Modifiers::option, Modifiers::control}),
         {"5", {Modifiers::option, Modifiers::control}, false}},
        {KeyPress{23, Modifiers::option, true}, {"5", {Modifiers::option, Modifiers::function}, false}},
        {pressKey(24, Modifiers::option),
         {"", Modifiers::option, false}}, // ' is also typed with Shift: no Option character
        {pressKey(32, Modifiers::option), {"u", Modifiers::option, false}}, // Option-U is a dead key
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(germanWithoutKeymap.recordingInput(testCase.press), testCase.input)
            << testCase.press.keyCode << " " << int(testCase.press.modifiers.rawValue());
    }
}

// The second part says how to press the keys and is present only if one of them needs Option; it
// then covers the whole sequence, so g and [ give "g AltGr+5". A capital needs no such help, since
// the label itself says Shift+R. The last part is true as soon as one character can't be typed, as
// for # after g on Russian.
TEST(LayoutFallbackLabel, NamesTheKeysAndHowToPressThem) {
    const struct {
        const LayoutFallback* fallback;
        std::vector<std::string> characters;
        KeyLabel label;
    } cases[] = {
        {&us(), {"g", "i"}, {"g i", std::nullopt, false}},
        {&us(), {"R"}, {"Shift+R", std::nullopt, false}},
        {&german(), {"["}, {"[", "AltGr+5", false}},
        {&german(), {"g", "["}, {"g [", "g AltGr+5", false}},
        {&german(), {"^"}, {"^", std::nullopt, true}},
        {&french(), {"]"}, {"]", "AltGr+Shift+)", false}},
        {&french(), {"*", "A"}, {"* Shift+A", std::nullopt, false}},
        {&russian(), {"J"}, {"Shift+J", std::nullopt, false}},
        {&russian(), {"g", "#"}, {"g #", std::nullopt, true}},
        {&LayoutFallback::none(), {"j"}, {"j", std::nullopt, true}},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.fallback->label(testCase.characters), testCase.label)
            << testCase.fallback->scan().layoutName << " " << testCase.label.keys;
    }
}

TEST(LayoutFallbackNote, SaysHowToTypeAKeyThatNeedsOption) {
    LayoutScan unnamedScan = fixtures::germanScan();
    // Without a name, the note has to fall back to "this layout". The scan is copied first, so the
    // shared German layout keeps its name.
    unnamedScan.layoutName = "";
    const LayoutFallback unnamed = gmailOn(unnamedScan);
    const struct {
        const LayoutFallback* fallback;
        KeyBinding binding;
        // There is no note for a key that can be typed without Option. Return and Escape get none
        // either, even on LayoutFallback::none(), because no layout is needed to press them. An
        // unreachable character gets a fixed sentence that does not name the layout.
        std::optional<std::string> note;
    } cases[] = {
        {&german(), KeyBinding::key("["), "On German you’ll press AltGr+5"},
        {&german(), KeyBinding::sequence("g", "["), "On German you’ll press g AltGr+5"},
        {&unnamed, KeyBinding::key("]"), "On this layout you’ll press AltGr+6"},
        {&russian(), KeyBinding::key("#"), "Not on your current layout"},
        {&german(), KeyBinding::key("e"), std::nullopt},
        {&german(), KeyBinding::returnKey(), std::nullopt},
        {&LayoutFallback::none(), KeyBinding::escapeKey(), std::nullopt},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(testCase.fallback->note(testCase.binding), testCase.note) << testCase.binding.text();
    }
}

} // namespace
} // namespace kestrova
