// The desktop gives a keymap with the rules names it says the keymap was made from ("ru,us" and
// their variants, any text at all) and its model: whatever the names, the keymap's current group is
// the current layout, with its data and an id of xkb's, the model gives an ANSI or ISO keyboard,
// and Command still types Latin letters through the layout's Latin companion. The keymaps are
// compiled once from the system's xkb data, so that each run stays cheap.

#include "FuzzBytes.hpp"
#include "FuzzCheck.hpp"
#include "platform/keyboard/XkbKeyboardLayouts.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <xkbcommon/xkbcommon.h>

namespace {

using kestrova::platform::XkbKeyboardLayouts;
using Keymap = std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)>;

/// Keymaps of one Latin group, of a non-Latin group before a Latin one, of several with variants,
/// and of a non-Latin group alone, whose companion is US.
const std::vector<Keymap>& keymaps() {
    static const std::vector<Keymap> made = [] {
        const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
            xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref);
        kestrova::fuzz::require(context != nullptr, "no xkb context");
        xkb_context_set_log_level(context.get(), XKB_LOG_LEVEL_CRITICAL);
        const std::array<std::array<const char*, 2>, 4> names{
            {{"us", ""}, {"ru,us", ""}, {"de,ru,gr", "nodeadkeys,,"}, {"ru", ""}}};
        std::vector<Keymap> keymaps;
        for (const auto& [layout, variant] : names) {
            const xkb_rule_names rules{"evdev", "pc105", layout, variant, ""};
            keymaps.emplace_back(
                xkb_keymap_new_from_names(context.get(), &rules, XKB_KEYMAP_COMPILE_NO_FLAGS),
                xkb_keymap_unref);
            kestrova::fuzz::require(keymaps.back() != nullptr, "the system's xkb data lacks a layout");
        }
        return keymaps;
    }();
    return made;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    using namespace kestrova::platform;
    static XkbKeyboardLayouts layouts({"us", ""});
    fuzz::FuzzBytes input(bytes, size);
    xkb_keymap& keymap = *keymaps()[input.next() % keymaps().size()];
    const std::size_t group = input.next();
    XkbKeyboardLayouts::LayoutName names;
    names.layout = input.text();
    names.variant = input.text();
    const std::string model = input.text();

    const std::uint32_t keyboardType = XkbKeyboardLayouts::keyboardTypeOf(model);
    fuzz::require(keyboardType == 40 || keyboardType == 41, "a model of no ANSI or ISO keyboard");
    layouts.follow(keymap, names, group, keyboardType, "fuzz");
    fuzz::require(layouts.keyboardType() == keyboardType, "the keyboard is not the model's");

    const auto current = layouts.currentLayout();
    fuzz::require(current && current->layoutData != nullptr, "a keymap given leaves no layout current");
    fuzz::require(current->id.starts_with("xkb:"), "a layout id that is not xkb's");
    const char* groupName = xkb_keymap_layout_get_name(&keymap, group % xkb_keymap_num_layouts(&keymap));
    fuzz::require(current->localizedName == (groupName != nullptr ? groupName : ""),
                  "the current layout is not the keymap's current group");

    // Mac key code 0 is the A key on every layout.
    std::uint32_t deadKeyState = 0;
    const KeyTranslation typed =
        layouts.translate(*current->layoutData, 0, KeyAction::down, ModifierKeyState::command, keyboardType,
                          0, deadKeyState, 4);
    fuzz::require(typed.status == 0 && typed.text == u"a", "Command types no Latin letter");
    return 0;
}
