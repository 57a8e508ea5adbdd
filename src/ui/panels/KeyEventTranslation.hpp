#pragma once

#include "app/panels/KeyEvent.hpp"
#include "core/keys/LayoutScan.hpp"
#include "engine/keyboard/LayoutScanner.hpp"
#include "platform/events/Event.hpp"
#include "platform/keyboard/CompositorKeymap.hpp"
#include "ui/panels/QtKeys.hpp"

#include <QKeyEvent>
#include <cstdint>
#include <optional>

namespace kestrova::ui {

/// X11 and Wayland key codes are evdev codes plus this.
inline constexpr quint32 xkbKeyCodeOffset = 8;
/// The bit of the third level (AltGr) in X11's modifier state and in xkb's usual one.
inline constexpr quint32 levelThreeModifierMask = 0x80;

/// The toolkit-free record of a Qt key event; a modifier key alone gives no key-down. Keys and modifiers
/// read as `QtKeys` reads them. The key code is the physical key's where the event carries a native
/// scan code, else from the Qt key (a printable one through `layout`), so synthetic keys route as real
/// ones do.
KeyEvent keyEventFrom(const QKeyEvent& event, const LayoutScan& layout);
/// As above, on the layout the program follows (see `readKeysOn`).
KeyEvent keyEventFrom(const QKeyEvent& event);

/// Names the layout the windows' keys are read on when no other is given: the one the program
/// follows, for as long as `layout` lives (the composition root's); nothing names none, and keys
/// are then read on `LayoutScan::empty()` on an ANSI keyboard. Main thread only.
void readKeysOn(const LayoutScanner* layout);

/// Names the compositor's keymap the program follows, for as long as `keymap` lives (the
/// composition root's): a key whose scan code that keymap does not give the event's keysym at comes
/// from a keyboard with a keymap of its own (a virtual keyboard's), and is read by the text it
/// typed and its modifiers, never through the followed layout's place for its code. Nothing names
/// none. Main thread only.
void readScanCodesOn(const platform::CompositorKeymap* keymap);

/// A key event as the platform names it, read in one pass: the key's row among the special keys,
/// its Mac key code and the platform's flags.
struct PlatformKey {
    /// Null for a key that is not special.
    const QtKeys::SpecialKey* special;
    /// The physical key's code where the event carries a native scan code of the keymap the program
    /// follows (see `readScanCodesOn`), else the special key's or the one that types the printable
    /// key (a key of a keymap of its own: its text) on the layout; nothing for a key neither knows
    /// (a lone modifier, a media key).
    std::optional<std::uint16_t> keyCode;
    /// The modifiers as `QtKeys` maps them, AltGr (the third level) as Option, and a function
    /// key's secondary-function flag; for a key read by its text, Shift and Option as the layout
    /// types that text.
    platform::EventFlags flags;
};
PlatformKey platformKey(const QKeyEvent& event, const LayoutScan& layout);

/// The panels' flags for the platform's modifier and secondary-function bits.
KeyEventFlags keyEventFlags(platform::EventFlags flags);

} // namespace kestrova::ui
