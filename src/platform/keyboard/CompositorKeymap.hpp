#pragma once

// Follows a Wayland compositor's keyboard into `XkbKeyboardLayouts` from what a compositor tells a
// client: the keymap in its text form, the active group with the modifiers, and the key events a
// window gets. A compositor tells the group only to the client whose window has the keyboard, so
// the group is also read off each key: the group whose level of the pressed key gives the event's
// keysym. A keymap a virtual keyboard makes up for the text it types (its keys anywhere) is no
// keyboard's layout and is not followed; its keys are told apart by their keysyms, which the
// followed keymap does not give at their codes. Used on one thread.

#include "platform/keyboard/XkbKeyboardLayouts.hpp"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct xkb_context;
struct xkb_keymap;

namespace kestrova::platform {

class CompositorKeymap {
public:
    /// What became of a keymap the compositor sent.
    enum class Taken {
        followed,
        /// The keymap already followed, sent again: nothing changes.
        unchanged,
        /// It does not compile.
        unreadable,
        /// Its keys are not where a keyboard has them: a virtual keyboard's for the text it types.
        madeUpForText,
    };

    explicit CompositorKeymap(XkbKeyboardLayouts& layouts);
    CompositorKeymap(const CompositorKeymap&) = delete;
    CompositorKeymap& operator=(const CompositorKeymap&) = delete;
    ~CompositorKeymap();

    /// Takes a keymap in xkb's text form, as `wl_keyboard.keymap` gives it (a trailing zero byte
    /// allowed); the group in use stays current where the new keymap has it.
    Taken keymap(std::string_view text);
    /// Takes the active group, as `wl_keyboard.modifiers` gives it.
    void group(std::uint32_t group);
    /// Takes a key press a window got: the key's xkb code, the keysym the event gives and the xkb
    /// modifier mask. Unless the current group gives that keysym there, makes current the first
    /// group that does; true when that changed the group.
    bool keyPressed(std::uint32_t code, std::uint32_t keysym, std::uint32_t modifiers);
    /// Whether a group of the followed keymap gives `keysym` at key `code` under `modifiers`: false
    /// for a key from a keyboard with a keymap of its own, whose code names no key of this one.
    /// True while no keymap is followed.
    bool givesKey(std::uint32_t code, std::uint32_t keysym, std::uint32_t modifiers) const;
    /// The compositor is no longer heard, for `why`: the layout in use stays, and neither a group
    /// nor a key changes it.
    void stopFollowing(const std::string& why);

private:
    using Keymap = std::unique_ptr<xkb_keymap, void (*)(xkb_keymap*)>;
    bool gives(std::uint32_t group, std::uint32_t code, std::uint32_t keysym, std::uint32_t modifiers) const;
    /// The rules names of each group, found by its name in the xkb data's list of layouts.
    XkbKeyboardLayouts::LayoutName namesOf(xkb_keymap& keymap) const;

    XkbKeyboardLayouts& layouts_;
    std::unique_ptr<xkb_context, void (*)(xkb_context*)> context_;

    std::string text_;
    Keymap keymap_;
    std::uint32_t group_ = 0;
    bool following_ = true;
};

} // namespace kestrova::platform
