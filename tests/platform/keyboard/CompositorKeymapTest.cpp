#include "platform/keyboard/CompositorKeymap.hpp"

#include "support/platform/CompiledKeymap.hpp"

#include <gtest/gtest.h>
#include <unicode/unistr.h>
#include <xkbcommon/xkbcommon-keysyms.h>

namespace kestrova::platform {
namespace {

using Taken = CompositorKeymap::Taken;

constexpr std::uint32_t isoType = 41;
// The xkb codes of the keys at US Z and Y, and Escape's.
constexpr std::uint32_t zKey = 52;
constexpr std::uint32_t yKey = 29;
constexpr std::uint32_t minusKey = 20;
constexpr std::uint32_t escapeKey = 9;
constexpr std::uint32_t shiftMask = 1;

/// What the Mac key code types unmodified on the current layout.
std::string typedOn(XkbKeyboardLayouts& layouts, std::uint16_t keyCode) {
    const auto source = layouts.currentLayout();
    std::uint32_t deadKeyState = 0;
    const KeyTranslation translation =
        layouts.translate(*source->layoutData, keyCode, KeyAction::down, 0, isoType, 0, deadKeyState, 4);
    std::string text;
    icu::UnicodeString(translation.text.data(), static_cast<int32_t>(translation.text.size()))
        .toUTF8String(text);
    return text;
}

/// A keymap as a virtual keyboard makes one up for typing "j": its only key where Escape sits.
constexpr std::string_view madeUpForJ = R"keymap(xkb_keymap {
xkb_keycodes "(unnamed)" { minimum = 8; maximum = 9; <K1> = 9; };
xkb_types "(unnamed)" { include "complete" };
xkb_compatibility "(unnamed)" { include "complete" };
xkb_symbols "(unnamed)" { key <K1> { [ j ] }; };
};
)keymap";

TEST(CompositorKeymap, FollowsTheKeymapTheCompositorSendsAndItsGroup) {
    XkbKeyboardLayouts layouts({"us", ""}, 40, "from XKB_DEFAULT_LAYOUT");
    CompositorKeymap reader(layouts);
    const fixtures::CompiledKeymap sent("de,us", "pc105", "nodeadkeys,");
    ASSERT_TRUE(sent.keymap);
    // As the compositor shares it: ended by a zero byte.
    const std::string text = sent.text() + '\0';

    EXPECT_EQ(reader.keymap(text), Taken::followed);
    auto current = layouts.currentLayout();
    EXPECT_EQ(current->id, "xkb:de(nodeadkeys)");
    EXPECT_EQ(current->localizedName, "German (no dead keys)");
    EXPECT_EQ(current->origin, "from the Wayland compositor");
    EXPECT_EQ(layouts.keyboardType(), isoType);
    EXPECT_EQ(typedOn(layouts, 6), "y");

    reader.group(1);
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:us");
    EXPECT_EQ(typedOn(layouts, 6), "z");
    // Sent again as another keyboard types: the group in use stays.
    EXPECT_EQ(reader.keymap(text), Taken::unchanged);
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:us");
    reader.group(2);
    EXPECT_EQ(layouts.currentLayout()->id, "xkb:de(nodeadkeys)") << "a group past the last wraps round";
}

TEST(CompositorKeymap, ReadsTheGroupOffTheKeysAWindowGets) {
    XkbKeyboardLayouts layouts({"us", ""});
    CompositorKeymap reader(layouts);
    const fixtures::CompiledKeymap sent("de,us");
    ASSERT_EQ(reader.keymap(sent.text()), Taken::followed);
    struct Case {
        std::uint32_t code;
        xkb_keysym_t keysym;
        std::uint32_t modifiers;
        bool changed;
        std::string layout;
        bool givesKey;
    };
    // In order: each press starts from the group the one before left.
    const Case cases[] = {
        {zKey, XKB_KEY_y, 0, false, "xkb:de", true},
        {zKey, XKB_KEY_z, 0, true, "xkb:us", true},
        {zKey, XKB_KEY_Z, shiftMask, false, "xkb:us", true},
        {escapeKey, XKB_KEY_Escape, 0, false, "xkb:us", true}, // both give it: the current one stays
        {minusKey, XKB_KEY_ssharp, 0, true, "xkb:de", true},
        {yKey, XKB_KEY_j, 0, false, "xkb:de", false}, // no group gives it: another keymap's key
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keysym);
        EXPECT_EQ(reader.keyPressed(c.code, c.keysym, c.modifiers), c.changed);
        EXPECT_EQ(layouts.currentLayout()->id, c.layout);
        EXPECT_EQ(reader.givesKey(c.code, c.keysym, c.modifiers), c.givesKey);
    }
}

TEST(CompositorKeymap, KeepsTheLayoutItFollowsForAKeymapThatIsNoKeyboards) {
    struct Case {
        std::string_view text;
        Taken taken;
    };
    const Case cases[] = {{"xkb_keymap {", Taken::unreadable}, {madeUpForJ, Taken::madeUpForText}};
    for (const Case& c : cases) {
        XkbKeyboardLayouts layouts({"us", ""});
        CompositorKeymap reader(layouts);
        EXPECT_TRUE(reader.givesKey(escapeKey, XKB_KEY_j, 0))
            << "without a keymap every key is taken as it is";
        const fixtures::CompiledKeymap sent("de");
        ASSERT_EQ(reader.keymap(sent.text()), Taken::followed);
        EXPECT_EQ(reader.keymap(c.text), c.taken);
        EXPECT_EQ(layouts.currentLayout()->id, "xkb:de");
        EXPECT_EQ(layouts.currentLayout()->origin, "from the Wayland compositor");
        EXPECT_FALSE(reader.givesKey(escapeKey, XKB_KEY_j, 0));
    }
}

} // namespace
} // namespace kestrova::platform
