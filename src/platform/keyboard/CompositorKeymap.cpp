/*
 * Compiles the keymap text a compositor sends, turns away those that do not look like a
 * keyboard's, and passes the rest to `layouts_` with names for their groups. `group_` ties the
 * methods together: `keymap` carries it over to a new keymap, `group` sets it from what the
 * compositor says, and `keyPressed` corrects it from the keysym of an event. Until a keymap has
 * been accepted, groups and key presses change nothing.
 */
#include "platform/keyboard/CompositorKeymap.hpp"

#include <array>
#include <xkbcommon/xkbcommon.h>

namespace kestrova::platform {
namespace {

constexpr const char* compositorOrigin = "from the Wayland compositor";

// Keys every keyboard has at the same code, by xkb code: Escape, Backspace, Return.
constexpr std::array<std::pair<xkb_keycode_t, xkb_keysym_t>, 3> fixedKeys{{
    {9, XKB_KEY_Escape},
    {22, XKB_KEY_BackSpace},
    {36, XKB_KEY_Return},
}};
// The key between the left Shift and Z that only an ISO keyboard has.
constexpr xkb_keycode_t isoKey = 94;

// Reads the first group at its lowest level, the key with no modifier held. A code the keymap
// lacks gives XKB_KEY_NoSymbol.
xkb_keysym_t plainKeysym(xkb_keymap& keymap, xkb_keycode_t code) {
    const xkb_keysym_t* syms = nullptr;
    return xkb_keymap_key_get_syms_by_level(&keymap, code, 0, 0, &syms) > 0 ? syms[0] : XKB_KEY_NoSymbol;
}

bool isKeyboards(xkb_keymap& keymap) {
    for (const auto& [code, keysym] : fixedKeys) {
        if (plainKeysym(keymap, code) != keysym) {
            return false;
        }
    }
    return true;
}

} // namespace

CompositorKeymap::CompositorKeymap(XkbKeyboardLayouts& layouts)
    : layouts_(layouts), context_(xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), xkb_context_unref),
      keymap_(nullptr, xkb_keymap_unref) {
    if (context_) {
        // A keymap that fails to compile is answered, not logged.
        xkb_context_set_log_level(context_.get(), XKB_LOG_LEVEL_CRITICAL);
    }
}

CompositorKeymap::~CompositorKeymap() = default;

CompositorKeymap::Taken CompositorKeymap::keymap(std::string_view text) {
    // `text_` is kept without trailing zeros, so the same keymap compares equal with or without
    // them.
    while (!text.empty() && text.back() == '\0') {
        text.remove_suffix(1);
    }
    // A compositor sends its keymap again each time the keyboard typing changes.
    if (keymap_ && text == text_) {
        return Taken::unchanged;
    }
    // Without a context the keymap is null, just as when the text does not compile, so both are
    // answered as `unreadable`.
    Keymap keymap(context_
                      ? xkb_keymap_new_from_buffer(context_.get(), text.data(), text.size(),
                                                   XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS)
                      : nullptr,
                  xkb_keymap_unref);
    if (!keymap) {
        return Taken::unreadable;
    }
    // Returning here leaves `text_`, `keymap_` and `group_` as they were, so the keymap followed
    // before stays in use.
    if (!isKeyboards(*keymap)) {
        return Taken::madeUpForText;
    }
    // The group in use stays, where the new keymap has it.
    if (group_ >= xkb_keymap_num_layouts(keymap.get())) {
        group_ = 0;
    }
    const std::uint32_t keyboardType = XkbKeyboardLayouts::keyboardTypeOf(
        plainKeysym(*keymap, isoKey) != XKB_KEY_NoSymbol ? "pc105" : "pc104");
    // This has to come before the move below, which leaves the local `keymap` null.
    layouts_.follow(*keymap, namesOf(*keymap), group_, keyboardType, compositorOrigin);
    text_ = text;
    keymap_ = std::move(keymap);
    return Taken::followed;
}

// The modulo is never by zero: a keymap is kept only when `isKeyboards` found symbols in its first
// group. With two groups, 3 becomes 3 % 2 = 1.
void CompositorKeymap::group(std::uint32_t group) {
    if (!keymap_ || !following_) {
        return;
    }
    // As xkb does, a group past the last wraps round.
    if (const std::uint32_t wrapped = group % xkb_keymap_num_layouts(keymap_.get()); wrapped != group_) {
        group_ = wrapped;
        layouts_.selectGroup(group_);
    }
}

bool CompositorKeymap::keyPressed(std::uint32_t code, std::uint32_t keysym, std::uint32_t modifiers) {
    if (!keymap_ || !following_ || gives(group_, code, keysym, modifiers)) {
        return false;
    }
    // The current group has failed already, so the lowest other group that fits is taken. With us
    // as group 0 in use and de as group 1, a plain press of code 29 with keysym z does not fit us,
    // which has y there, and makes group 1 current.
    for (std::uint32_t group = 0; group < xkb_keymap_num_layouts(keymap_.get()); ++group) {
        if (gives(group, code, keysym, modifiers)) {
            group_ = group;
            layouts_.selectGroup(group_);
            return true;
        }
    }
    return false;
}

bool CompositorKeymap::givesKey(std::uint32_t code, std::uint32_t keysym, std::uint32_t modifiers) const {
    if (!keymap_) {
        return true;
    }
    for (std::uint32_t group = 0; group < xkb_keymap_num_layouts(keymap_.get()); ++group) {
        if (gives(group, code, keysym, modifiers)) {
            return true;
        }
    }
    return false;
}

// `keymap_` is kept, so `givesKey` goes on answering from it.
void CompositorKeymap::stopFollowing(const std::string& why) {
    following_ = false;
    layouts_.stopFollowing(why);
}

// Makes a new state for each question, so nothing held or latched for an earlier key affects the
// answer.
bool CompositorKeymap::gives(std::uint32_t group, std::uint32_t code, std::uint32_t keysym,
                             std::uint32_t modifiers) const {
    const std::unique_ptr<xkb_state, decltype(&xkb_state_unref)> state(xkb_state_new(keymap_.get()),
                                                                       xkb_state_unref);
    if (!state) {
        return false;
    }
    // The modifiers go in as depressed and the group as locked, with the rest zero, so the
    // effective values are exactly those passed in.
    xkb_state_update_mask(state.get(), modifiers, 0, 0, 0, 0, group);
    return xkb_state_key_get_one_sym(state.get(), code) == keysym;
}

XkbKeyboardLayouts::LayoutName CompositorKeymap::namesOf(xkb_keymap& keymap) const {
    XkbKeyboardLayouts::LayoutName names;
    for (xkb_layout_index_t group = 0; group < xkb_keymap_num_layouts(&keymap); ++group) {
        const char* name = xkb_keymap_layout_get_name(&keymap, group);
        const auto& described = XkbKeyboardLayouts::describedLayouts();
        const auto found = described.find(std::string_view(name != nullptr ? name : ""));
        const std::string separator = group == 0 ? "" : ",";
        // Both lists get one entry for each group, so their commas stay in step. A first group
        // described as us without a variant and a second one not in the list give the layout
        // "us,group2" and the variant ",".
        names.layout += separator + (found != described.end() ? found->second.layout
                                                              : "group" + std::to_string(group + 1));
        names.variant += separator + (found != described.end() ? found->second.variant : "");
    }
    return names;
}

} // namespace kestrova::platform
