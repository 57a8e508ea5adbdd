/*
 * Checks keyboard layouts built from xkb data: Mac key codes and modifiers go in, and text, a
 * dead-key state and a described current layout come out. Layouts are chosen by name or taken from
 * a compiled keymap, and each carries an origin text telling where it came from. Tests of
 * switching pair an observer with a queue run by hand, which separates the moment a layout changes
 * from the moment its notice is delivered.
 */
#include "platform/keyboard/XkbKeyboardLayouts.hpp"

#include "platform/dispatch/ManualMainQueue.hpp"
#include "support/platform/CompiledKeymap.hpp"

#include <gtest/gtest.h>
#include <unicode/unistr.h>

namespace kestrova::platform {
namespace {

// Keyboard types as the Mac numbers them. They matter for more than the kind reported: the type
// also decides which physical key codes 10 and 50 stand for.
constexpr std::uint32_t ansi = 40;
constexpr std::uint32_t iso = 41;
namespace mods = ModifierKeyState;

// The length is passed along, so the text needs no terminating zero and an empty string stays
// empty.
std::string utf8(const std::u16string& units) {
    std::string text;
    icu::UnicodeString(units.data(), static_cast<int32_t>(units.size())).toUTF8String(text);
    return text;
}

/// What one press types, or "dead" when it starts a dead-key sequence.
std::string typed(XkbKeyboardLayouts& layouts, std::uint16_t keyCode, std::uint32_t modifiers,
                  std::uint32_t keyboardType = ansi) {
    const auto source = layouts.currentLayout();
    // Starts at zero for each call, so no press is composed with an earlier one.
    std::uint32_t deadKeyState = 0;
    const KeyTranslation translation = layouts.translate(*source->layoutData, keyCode, KeyAction::down,
                                                         modifiers, keyboardType, 0, deadKeyState, 4);
    EXPECT_EQ(translation.status, 0);
    // A state left over after the press means a sequence has begun, and that outranks whatever
    // text came with it.
    return deadKeyState != 0 ? "dead" : utf8(translation.text);
}

TEST(XkbKeyboardLayouts, TypesThroughRealLayoutsOnEveryLayer) {
    struct Case {
        XkbKeyboardLayouts::LayoutName layout;
        std::uint16_t keyCode;
        std::uint32_t modifiers;
        std::string expected;
    };
    // Key codes name positions, not letters: code 0 types a on US but q on French, and code 6
    // types y on German where US has z.
    const std::vector<Case> cases{
        {{"us", "mac"}, 0, 0, "a"},
        {{"us", "mac"}, 0, mods::shift, "A"},
        {{"us", "mac"}, 0, mods::option, "å"},
        {{"us", "mac"}, 14, mods::option, "dead"}, // Option-E starts an acute
        {{"fr", "mac"}, 0, 0, "q"},
        {{"fr", "mac"}, 12, 0, "a"},
        {{"fr", "mac"}, 0, mods::command, "q"}, // a Latin layout keeps its own letters under Command
        {{"fr", "mac"}, 33, 0, "dead"},         // the circumflex
        {{"de", "mac"}, 6, 0, "y"},
        {{"de", "mac"}, 16, mods::shift, "Z"},
        {{"de", "mac"}, 24, 0, "dead"}, // the acute
        {{"ru", "mac"}, 0, 0, "ф"},
        {{"ru", "mac"}, 0, mods::command, "a"}, // Command reaches Latin through US
        {{"ru", "mac"}, 38, mods::command | mods::shift, "J"},
        {{"us", "dvorak"}, 1, 0, "o"},
        {{"us", "dvorak"}, 40, mods::command, "t"},
        {{"us", "mac"}, 36, 0, "\r"},
        {{"us", "mac"}, 53, 0, "\x1b"},
        {{"us", "mac"}, 127, 0, ""},       // no key sends it
        {{"us", "mac"}, 126, 0, "\uF700"}, // the arrows type the function-key characters
        {{"us", "mac"}, 125, 0, "\uF701"},
        {{"us", "mac"}, 123, mods::shift, "\uF702"},
        {{"ru", "mac"}, 124, 0, "\uF703"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so the order of the cases does not matter.
        XkbKeyboardLayouts layouts(c.layout);
        EXPECT_EQ(typed(layouts, c.keyCode, c.modifiers), c.expected)
            << c.layout.layout << "(" << c.layout.variant << ") key " << c.keyCode << " modifiers "
            << c.modifiers;
    }
}

TEST(XkbKeyboardLayouts, ADeadKeyComposesWithTheNextPress) {
    XkbKeyboardLayouts layouts({"fr", "mac"});
    const auto source = layouts.currentLayout();
    // Presses the French circumflex key, 33, then a second key with the same state carried over.
    // The options reach only the first press. If that leaves no state, its text is returned at
    // once and the second key is not pressed.
    auto sequence = [&](std::uint16_t second, std::uint32_t options = 0) {
        std::uint32_t state = 0;
        const auto first =
            layouts.translate(*source->layoutData, 33, KeyAction::down, 0, ansi, options, state, 4);
        if (state == 0) {
            return "at once: " + utf8(first.text);
        }
        const std::string text =
            utf8(layouts.translate(*source->layoutData, second, KeyAction::down, 0, ansi, 0, state, 4).text);
        // The second press should use the state up; the suffix makes a leftover show in the
        // comparison.
        return state == 0 ? text : text + " still dead";
    };
    // Code 14 is the E key: the circumflex leaves a state, and e then composes with it to ê.
    EXPECT_EQ(sequence(14), "ê");
    EXPECT_EQ(sequence(49), "^");                               // Space gives the accent alone
    EXPECT_EQ(sequence(49, translateNoDeadKeys), "at once: ^"); // and so does asking for no dead keys
    EXPECT_EQ(sequence(45), "^n");                              // nothing to compose: both
}

TEST(XkbKeyboardLayouts, TheKeyboardTypeDecidesTheKindAndTheIsoKeys) {
    XkbKeyboardLayouts layouts({"de", "mac"});
    EXPECT_EQ(layouts.layoutType(iso), KeyboardLayoutType::iso);
    EXPECT_EQ(layouts.layoutType(42), KeyboardLayoutType::jis);
    EXPECT_EQ(layouts.layoutType(ansi), KeyboardLayoutType::ansi);
    // A type that is neither ISO nor JIS, here 0, counts as ANSI.
    EXPECT_EQ(layouts.layoutType(0), KeyboardLayoutType::ansi);
    // On ISO keyboards the key left of 1 sends 10: on German that is the circumflex.
    EXPECT_EQ(typed(layouts, 10, 0, iso), "dead");
    EXPECT_EQ(typed(layouts, 50, 0, iso), "<");
    // The same code as two lines up, yet another key: under ISO, 10 is the circumflex and 50 gives
    // the less-than sign, while under ANSI 10 gives it.
    EXPECT_EQ(typed(layouts, 10, 0, ansi), "<");
}

TEST(XkbKeyboardLayouts, SwitchingLayoutsTellsObserversOnTheirQueue) {
    XkbKeyboardLayouts layouts({"us", "mac"});
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:us(mac)");
    EXPECT_EQ(layouts.currentLayout()->localizedName, "English (Macintosh)");
    // Runs nothing until told to, so a notice that skipped the queue would be counted too early.
    auto main = std::make_shared<ManualMainQueue>();
    int changes = 0;
    auto observation = layouts.observeInputSourceChanges(main, [&] { ++changes; });
    layouts.select({"ru", "mac"});
    // The layout has been switched, but the notice still waits in the queue.
    EXPECT_EQ(changes, 0);
    main->runPending();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:ru(mac)");

    layouts.select({"de", "mac"});
    main->runPending();
    EXPECT_EQ(changes, 2);

    observation.cancel();
    // The layout changes once more, but with the observation cancelled the count stays at 2.
    layouts.select({"us", "mac"});
    main->runPending();
    EXPECT_EQ(changes, 2);
}

TEST(XkbKeyboardLayouts, EachGroupIsALayoutAndANonLatinOneTypesCommandKeysThroughTheKeymapsLatinGroup) {
    XkbKeyboardLayouts layouts({"ru,de", ""}, iso, "from XKB_DEFAULT_LAYOUT");
    auto main = std::make_shared<ManualMainQueue>();
    int changes = 0;
    auto observation = layouts.observeInputSourceChanges(main, [&] { ++changes; });
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:ru");
    EXPECT_EQ(layouts.currentLayout()->localizedName, "Russian");
    EXPECT_EQ(layouts.currentLayout()->origin, "from XKB_DEFAULT_LAYOUT");
    EXPECT_EQ(layouts.keyboardType(), iso);
    EXPECT_EQ(typed(layouts, 6, 0), "я");
    // Russian has no Latin letters, so Command looks to the German group of the same keymap; the
    // case at the end, with Russian alone, gets z from US.
    EXPECT_EQ(typed(layouts, 6, mods::command), "y") << "where German has y, not US's z";

    layouts.selectGroup(1);
    main->runPending();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:de");
    EXPECT_EQ(typed(layouts, 6, 0), "y");
    // Group 1 is already in use. With two groups, 3 wraps to 3 mod 2 = 1 as well, so neither call
    // is a change.
    layouts.selectGroup(1);
    layouts.selectGroup(3); // past the last group: round to the same one
    main->runPending();
    EXPECT_EQ(changes, 1) << "no change, no notice";
    layouts.selectGroup(2);
    // Read before the queue runs: the layout itself switches at once, and only the notice waits.
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:ru");
    main->runPending();
    EXPECT_EQ(changes, 2);

    XkbKeyboardLayouts alone({"ru", ""});
    EXPECT_EQ(typed(alone, 6, mods::command), "z") << "without a Latin group, through US";
}

TEST(XkbKeyboardLayouts, FollowsAKeymapTheDesktopGivesOnTheKeyboardOfItsModel) {
    XkbKeyboardLayouts layouts({"us", ""});
    auto main = std::make_shared<ManualMainQueue>();
    int changes = 0;
    auto observation = layouts.observeInputSourceChanges(main, [&] { ++changes; });
    const fixtures::CompiledKeymap given("fr,us");
    ASSERT_TRUE(given.keymap);
    // The group index 1 picks the second name of fr,us, so the layout in use becomes US and not
    // French.
    layouts.follow(*given.keymap, {"fr,us", ""}, 1, XkbKeyboardLayouts::keyboardTypeOf("pc105"),
                   "from the X server");
    main->runPending();
    // The id was xkb:us before too, yet taking up the given keymap still counts as a change.
    EXPECT_EQ(changes, 1);
    const auto current = layouts.currentLayout();
    EXPECT_EQ(current->id, "xkb:us");
    EXPECT_EQ(current->origin, "from the X server");
    EXPECT_EQ(layouts.keyboardType(), iso);
    EXPECT_EQ(XkbKeyboardLayouts::keyboardTypeOf("pc104"), ansi);
    layouts.selectGroup(0);
    main->runPending();
    // Option acts as AltGr here, and code 20 is the key of the digit 3.
    EXPECT_EQ(typed(layouts, 20, mods::option, iso), "#") << "AltGr+3 on French";
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:fr");
}

TEST(XkbKeyboardLayouts, AKeymapGivenWithNamesOfAnotherIsNamedByItsGroupsOwnDescription) {
    const struct {
        const char* keymap;
        XkbKeyboardLayouts::LayoutName names;
        const char* id;
    } cases[] = {
        // An X server that has not yet rewritten its names after a new keymap, or a compositor's
        // X server that keeps its defaults.
        {"de", {"us", ""}, "xkb:de"},
        {"de", {"", ""}, "xkb:de"},
        {"de", {"de", ""}, "xkb:de"},
        {"us", {"us", ""}, "xkb:us"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keymap);
        XkbKeyboardLayouts layouts({"us", ""});
        const fixtures::CompiledKeymap given(c.keymap);
        ASSERT_TRUE(given.keymap);
        // The names may disagree with the keymap. For a German keymap named us or not named at
        // all, the id must come out as xkb:de, so the keymap decides and not the names.
        layouts.follow(*given.keymap, c.names, 0, iso, "from the X server");
        const auto current = layouts.currentLayout();
        EXPECT_EQ(current->id, c.id);
        // Made a std::string so that the text is compared and not the two pointers.
        EXPECT_EQ(current->localizedName, c.keymap == std::string("de") ? "German" : "English (US)");
    }
}

TEST(XkbKeyboardLayouts, ALayoutTheXkbDataLacksGivesUSAndSaysWhatWasNotFound) {
    const struct {
        XkbKeyboardLayouts::LayoutName layout;
        std::string origin;
    } cases[] = {
        {{"xx", ""}, "in place of xx from XKB_DEFAULT_LAYOUT, which the xkb data lacks"},
        {{"de", "bogus"}, "in place of de(bogus) from XKB_DEFAULT_LAYOUT, which the xkb data lacks"},
    };
    for (const auto& c : cases) {
        // An unknown variant counts as much as an unknown layout: de(bogus) does not fall back to
        // plain German but to US, and the origin names the whole request.
        XkbKeyboardLayouts layouts(c.layout, ansi, "from XKB_DEFAULT_LAYOUT");
        const auto current = layouts.currentLayout();
        ASSERT_TRUE(current.has_value());
        EXPECT_EQ(current->id, "xkb:us") << c.layout.layout;
        EXPECT_EQ(current->origin, c.origin);
        ASSERT_NE(current->layoutData, nullptr);
        EXPECT_EQ(typed(layouts, 6, 0), "z") << "US keys";
    }
}

TEST(XkbKeyboardLayouts, TellsTheObserversOnlyOfChangesToTheLayoutInUse) {
    XkbKeyboardLayouts layouts({"us", ""}, iso, "from the X server");
    auto main = std::make_shared<ManualMainQueue>();
    int changes = 0;
    auto observation = layouts.observeInputSourceChanges(main, [&] { ++changes; });
    const fixtures::CompiledKeymap given("de");
    ASSERT_TRUE(given.keymap);
    // The first round turns US into German; the other two bring the same keymap, names and origin
    // again and must stay silent.
    for (int notice = 0; notice < 3; ++notice) {
        layouts.follow(*given.keymap, {"de", ""}, 0, iso, "from the X server");
    }
    layouts.selectGroup(0);
    main->runPending();
    EXPECT_EQ(changes, 1) << "a keymap read anew that changes nothing is no change";
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:de");

    // A keymap that cannot be compiled replaces German with US rather than leaving the old layout
    // in use, which makes the second change.
    layouts.followUncompiled("the X server's keymap");
    main->runPending();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:us");
    EXPECT_EQ(layouts.currentLayout()->origin, "in place of the X server's keymap, which cannot be compiled");

    layouts.follow(*given.keymap, {"de", ""}, 0, iso, "from the X server");
    // German came back as the third change. Stopping keeps that layout but rewrites its origin,
    // and this alone makes the fourth. Both notices wait in the queue together and are still
    // delivered one by one.
    layouts.stopFollowing("the connection to the X server was lost");
    main->runPending();
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:de") << "the layout in use stays";
    EXPECT_EQ(layouts.currentLayout()->origin,
              "from the X server, no longer followed: the connection to the X server was lost");
    EXPECT_NE(layouts.currentLayout()->layoutData, nullptr);
}

} // namespace
} // namespace kestrova::platform
