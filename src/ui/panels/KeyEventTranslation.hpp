#pragma once

#include "app/panels/KeyEvent.hpp"
#include "core/keys/LayoutScan.hpp"
#include "engine/keyboard/LayoutScanner.hpp"
#include "platform/events/Event.hpp"
#include "platform/keyboard/CompositorKeymap.hpp"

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
/// from a keyboard with a keymap of its own (a virtual keyboard's), and is read by its Qt key, as a
/// synthetic one is. Nothing names none. Main thread only.
void readScanCodesOn(const platform::CompositorKeymap* keymap);

/// The Mac key code of the key pressed, from the event's native scan code; nothing where the event
/// carries none or one of another keymap's (see `readScanCodesOn`), for a key without a code, and
/// for a modifier key, which only changes the flags.
std::optional<std::uint16_t> physicalKeyCode(const QKeyEvent& event, bool isoKeyboard);

/// The platform's flags of the event, as `QtKeys` maps modifiers, with AltGr (the third level) as
/// Option.
platform::EventFlags eventFlags(const QKeyEvent& event);

/// The panels' flags for the platform's modifier and secondary-function bits.
KeyEventFlags keyEventFlags(platform::EventFlags flags);

} // namespace kestrova::ui
