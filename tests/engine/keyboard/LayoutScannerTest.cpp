/*
 * Checks LayoutScanner against real XKB layouts: which characters its scan finds for a key and
 * layer, how it labels and matches chords, and when it scans again. A scanner scans when it is
 * made and offers the result through `fallback`. Layout changes reach it through a main queue that
 * the tests run by hand, whereas a new keyboard type or new keymap characters take effect within
 * the call. Counting layouts show that a change costs one scan and a repeated value none.
 */
#include "engine/keyboard/LayoutScanner.hpp"

#include "platform/dispatch/ManualMainQueue.hpp"
#include "platform/keyboard/XkbKeyboardLayouts.hpp"
#include "support/platform/CompiledKeymap.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Layer = LayoutScan::Layer;
using platform::XkbKeyboardLayouts;

/// Real layouts that count the scans made of them.
class CountedLayouts final : public platform::KeyboardLayouts {
public:
    explicit CountedLayouts(XkbKeyboardLayouts::LayoutName layout) : real(std::move(layout)) {}

    std::optional<platform::KeyboardLayoutSource> currentLayout() override {
        // Counts requests for the current layout, which stand for scans; the other calls are
        // passed on uncounted because a scan may make many of them.
        ++scans;
        return real.currentLayout();
    }
    std::uint32_t keyboardType() override { return real.keyboardType(); }
    std::uint32_t layoutType(std::uint32_t keyboardType) override { return real.layoutType(keyboardType); }
    platform::KeyTranslation translate(const platform::KeyboardLayoutData& layout, std::uint16_t keyCode,
                                       platform::KeyAction action, std::uint32_t modifiers,
                                       std::uint32_t keyboardType, std::uint32_t options,
                                       std::uint32_t& deadKeyState, std::size_t maxUnits) override {
        return real.translate(layout, keyCode, action, modifiers, keyboardType, options, deadKeyState,
                              maxUnits);
    }
    Observation observeInputSourceChanges(std::shared_ptr<platform::WorkQueue> queue,
                                          std::function<void()> changed) override {
        return real.observeInputSourceChanges(std::move(queue), std::move(changed));
    }

    // Open to the tests, which switch the layout here without adding to the count.
    XkbKeyboardLayouts real;
    int scans = 0;
};

struct LayoutScannerTest : ::testing::Test {
    // Runs nothing until `runPending`, so a test decides when a layout change is noticed.
    std::shared_ptr<platform::ManualMainQueue> main = std::make_shared<platform::ManualMainQueue>();
};

TEST_F(LayoutScannerTest, ScansTheFiveLayoutsOnEveryLayer) {
    struct Case {
        XkbKeyboardLayouts::LayoutName layout;
        std::uint16_t keyCode;
        Layer layer;
        std::string typed;
    };
    // Key codes name positions, so key 0 gives "a" on the US layout and "q" on the French one. A
    // dead key gives an empty string, as it types nothing by itself. With Command the Russian
    // layout gives Latin letters: key 0 is "ф" plain but "a" there.
    const std::vector<Case> cases{
        {{"us", "mac"}, 0, Layer::plain, "a"},    {{"us", "mac"}, 0, Layer::optionShift, "Å"},
        {{"fr", "mac"}, 0, Layer::plain, "q"},    {{"fr", "mac"}, 0, Layer::command, "q"},
        {{"fr", "mac"}, 33, Layer::plain, ""},                                           // dead circumflex
        {{"de", "mac"}, 6, Layer::plain, "y"},    {{"de", "mac"}, 24, Layer::plain, ""}, // dead acute
        {{"de", "mac"}, 33, Layer::shift, "Ü"},   {{"ru", "mac"}, 0, Layer::plain, "ф"},
        {{"ru", "mac"}, 0, Layer::command, "a"},  {{"ru", "mac"}, 38, Layer::commandShift, "J"},
        {{"us", "dvorak"}, 1, Layer::plain, "o"}, {{"us", "dvorak"}, 8, Layer::shift, "J"},
    };
    for (const Case& c : cases) {
        XkbKeyboardLayouts layouts(c.layout);
        const LayoutScanner scanner(layouts, main);
        const LayoutScan& scan = scanner.fallback().scan();
        EXPECT_EQ(scan.character(c.keyCode, c.layer), c.typed)
            << c.layout.layout << "(" << c.layout.variant << ") key " << c.keyCode;
        // The id carries the variant in brackets, as in "xkb:us(dvorak)"; a layout without a
        // variant has none, as a later test shows.
        EXPECT_EQ(scan.layoutID, "xkb:" + c.layout.layout + "(" + c.layout.variant + ")");
    }
}

TEST_F(LayoutScannerTest, DeadKeysGetTheirCaps) {
    struct Case {
        XkbKeyboardLayouts::LayoutName layout;
        std::map<std::uint16_t, std::string> caps;
    };
    // Space after a dead key gives what the compose table has for it.
    for (const Case& c : {Case{{"fr", "mac"}, {{33, "^"}, {42, "`"}}},
                          Case{{"de", "mac"}, {{24, "'"}, {50, "^"}}}, Case{{"us", "mac"}, {}}}) {
        XkbKeyboardLayouts layouts(c.layout);
        const LayoutScanner scanner(layouts, main);
        // The whole map is compared, so an ordinary key listed as dead fails too. These are keys
        // whose plain character is empty in the scan, such as 33 on the French layout, which gets
        // "^" to show.
        EXPECT_EQ(scanner.fallback().scan().deadKeyCaps, c.caps) << c.layout.layout;
    }
}

TEST_F(LayoutScannerTest, TheGateSeesJKAndEOnEveryLayout) {
    for (const XkbKeyboardLayouts::LayoutName& layout : std::vector<XkbKeyboardLayouts::LayoutName>{
             {"us", "mac"}, {"de", "mac"}, {"fr", "mac"}, {"ru", "mac"}, {"us", "dvorak"}}) {
        XkbKeyboardLayouts layouts(layout);
        const LayoutScanner scanner(layouts, main);
        for (const std::string wanted : {"j", "k", "e"}) {
            bool seen = false;
            // Tries the keys in turn without modifiers and stops at the first match. Russian keys
            // type Cyrillic when pressed plain, so there the match depends on the Latin letter
            // standing in for it.
            for (std::uint16_t keyCode = 0; keyCode <= 50 && !seen; ++keyCode) {
                KeyPress press;
                press.keyCode = keyCode;
                seen = scanner.fallback().input(press, false).character == wanted;
            }
            EXPECT_TRUE(seen) << wanted << " on " << layout.layout << "(" << layout.variant << ")";
        }
    }
}

TEST_F(LayoutScannerTest, RescansOnceForEachChangeThatMatters) {
    CountedLayouts layouts({"us", "mac"});
    LayoutScanner scanner(layouts, main);
    // Making the scanner costs the first scan; from here the count goes up by one for each change
    // that matters.
    EXPECT_EQ(layouts.scans, 1);
    EXPECT_EQ(scanner.fallback().scan().keyboard, KeyboardKind::ansi);

    layouts.real.select({"ru", "mac"});
    // The selection is noticed only when the queue runs.
    main->runPending();
    EXPECT_EQ(layouts.scans, 2);
    EXPECT_FALSE(scanner.fallback().isLatin());

    scanner.noteKeyboardType(0);  // no type in the event
    scanner.noteKeyboardType(40); // the same type
    EXPECT_EQ(layouts.scans, 2);
    // Another type than the 40 it had, so a scan is due, and the keyboard turns from ANSI to ISO.
    scanner.noteKeyboardType(41);
    EXPECT_EQ(layouts.scans, 3);
    EXPECT_EQ(scanner.fallback().scan().keyboard, KeyboardKind::iso);

    // Hands back the characters it already has, which must not cost a scan.
    scanner.setKeymapCharacters(scanner.keymapCharacters());
    EXPECT_EQ(layouts.scans, 3);
    scanner.setKeymapCharacters({"j", "k"});
    EXPECT_EQ(layouts.scans, 4);

    // A layout that cannot be found is still a change: it is scanned once, with the US layout in
    // its place.
    layouts.real.select({"no-such-layout", ""});
    main->runPending();
    EXPECT_EQ(layouts.scans, 5);
    EXPECT_EQ(scanner.fallback().scan().layoutID, "xkb:us") << "US stands in for a layout the data lacks";
}

TEST_F(LayoutScannerTest, AChangeAfterTheScannerIsGoneReachesNothing) {
    CountedLayouts layouts({"us", "mac"});
    { LayoutScanner scanner(layouts, main); }
    // The scanner lived in the inner scope and is gone by now. Its single scan must stay the last
    // one even after the queue has run.
    layouts.real.select({"de", "mac"});
    main->runPending();
    EXPECT_EQ(layouts.scans, 1);
}

TEST_F(LayoutScannerTest, ANewKeymapBringsItsKeyboardTypeAndWhereItCameFrom) {
    XkbKeyboardLayouts layouts({"us", ""});
    LayoutScanner scanner(layouts, main);
    EXPECT_EQ(scanner.fallback().scan().keyboard, KeyboardKind::ansi);
    const fixtures::CompiledKeymap given("de");
    // The keymap is dereferenced below, so the test has to stop here if it could not be compiled.
    ASSERT_TRUE(given.keymap);
    layouts.follow(*given.keymap, {"de", ""}, 0, XkbKeyboardLayouts::keyboardTypeOf("pc105"),
                   "from the X server");
    main->runPending();
    // The type came with the keymap, from "pc105", and not from a key event through
    // `noteKeyboardType`.
    EXPECT_EQ(scanner.keyboardType(), 41U);
    const LayoutScan& scan = scanner.fallback().scan();
    EXPECT_EQ(scan.keyboard, KeyboardKind::iso);
    EXPECT_EQ(scan.layoutID, "xkb:de");
    EXPECT_EQ(scan.layoutName, "German");
    EXPECT_EQ(scan.layoutOrigin, "from the X server");
    EXPECT_EQ(scan.character(50, Layer::plain), "<") << "the ISO key right of the left Shift";
}

// The third level is AltGr's, and the label names the key that reaches the character there.
TEST_F(LayoutScannerTest, ACharacterOnTheThirdLevelIsLabelledWithAltGrAndItsOwnKey) {
    struct Case {
        XkbKeyboardLayouts::LayoutName layout;
        std::string character;
        std::string keystroke;
    };
    // The label names the key by what it shows on that layout: "[" is on the German 8 key, hence
    // "AltGr+8", while the Swiss one has it on the key labelled Ü.
    const std::vector<Case> cases{
        {{"ch", ""}, "[", "AltGr+Ü"},
        {{"de", ""}, "[", "AltGr+8"},
        {{"fr", ""}, "#", "AltGr+3"},
    };
    for (const Case& c : cases) {
        XkbKeyboardLayouts layouts(c.layout, 41);
        const LayoutScanner scanner(layouts, main);
        EXPECT_EQ(scanner.fallback().label({c.character}).keystroke, c.keystroke)
            << c.character << " on " << c.layout.layout;
    }
}

// ⌘; where ; needs Shift is pressed ⌘⇧, and labelled so; where it needs none, matching stays exact.
TEST_F(LayoutScannerTest, AChordWhoseKeyNeedsShiftIsPressedWithShift) {
    // These names say what the keys type on the US layout. On the German, Swiss and Spanish ones
    // key 43 gives "," plain and ";" with Shift, and key 41 gives a letter.
    constexpr std::uint16_t comma = 43;
    constexpr std::uint16_t semicolon = 41;
    constexpr std::uint16_t k = 40;
    const Modifiers command = Modifiers::command;
    const Modifiers commandShift{Modifiers::command, Modifiers::shift};
    const KeyChord snippets(command, ";");
    const KeyChord palette(command, "k");
    struct Case {
        std::string layout;
        KeyChord chord;
        KeyPress press;
        bool isChord;
        std::string label;
    };
    // Shift is forgiven only where the chord's character needs it. On the German layout ⌘⇧ with
    // key 43 is ⌘; but ⌘ alone with that key is ⌘, and no match. K needs no Shift, so ⌘⇧K stays
    // apart from ⌘K on both layouts, and on the US one ⌘⇧; is not ⌘; either.
    const std::vector<Case> cases{
        {"de", snippets, {comma, commandShift}, true, "⌘;  (⌘⇧,)"},
        {"ch", snippets, {comma, commandShift}, true, "⌘;  (⌘⇧,)"},
        {"es", snippets, {comma, commandShift}, true, "⌘;  (⌘⇧,)"},
        {"de", snippets, {comma, command}, false, "⌘;  (⌘⇧,)"},
        {"de", snippets, {semicolon, command}, false, "⌘;  (⌘⇧,)"},
        {"de", palette, {k, commandShift}, false, "⌘K"},
        {"us", snippets, {semicolon, command}, true, "⌘;"},
        {"us", snippets, {semicolon, commandShift}, false, "⌘;"},
        {"us", snippets, {comma, commandShift}, false, "⌘;"},
        {"us", palette, {k, commandShift}, false, "⌘K"},
        {"us", palette, {k, command}, true, "⌘K"},
    };
    for (const Case& c : cases) {
        XkbKeyboardLayouts layouts({c.layout, ""}, 41);
        const LayoutScanner scanner(layouts, main);
        const LayoutFallback& layout = scanner.fallback();
        const KeyInput input = layout.input(c.press, false);
        EXPECT_EQ(layout.isChord(c.chord, input), c.isChord)
            << c.chord.label() << " on " << c.layout << " from key " << c.press.keyCode;
        if (c.isChord) {
            // Recording the same press must give back ⌘; without the Shift, or a chord recorded on
            // such a layout would not equal the one it stands for.
            EXPECT_EQ(layout.chord(input), c.chord) << "recorded on " << c.layout;
        }
        // The label depends on the chord and the layout and not on the press, so it is checked for
        // the presses that do not match as well.
        EXPECT_EQ(layout.chordLabel(c.chord).text(), c.label) << c.layout;
    }
}

} // namespace
} // namespace kestrova
