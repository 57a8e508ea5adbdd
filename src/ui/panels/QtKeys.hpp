#pragma once

// Qt's keys and modifiers in the platform's terms, decided once for the panels, the simulated
// Mail's window and the key tour: Command is the Control key, Control the Meta key and Option the
// Alt key.

#include "core/keys/LayoutScan.hpp"
#include "core/keys/Modifiers.hpp"
#include "platform/events/Event.hpp"

#include <Qt>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrova::ui::QtKeys {

/// A key that types no character of its own (Space aside), with its Mac virtual key code and what
/// its press carries as characters.
struct SpecialKey {
    Qt::Key key;
    std::uint16_t keyCode;
    const char* characters;
    /// The platform marks the press with the secondary-function flag.
    bool isFunctionKey;

    /// The text a window system's event of the key carries: its characters, but none for a
    /// function key, whose characters are the platform's private ones and no text.
    std::string_view text() const { return isFunctionKey ? std::string_view() : characters; }
};

/// The table's row for `qtKey`; nothing for any other key.
const SpecialKey* specialKey(int qtKey);

/// The table's row for the Mac key code `keyCode` that types `characters` (Tab and Back Tab share
/// a key), else the first row of that key code; nothing for any other key.
const SpecialKey* specialKeyOf(std::uint16_t keyCode, std::string_view characters);

/// The key code of a printable key (Qt names it by its unshifted character, upper case for
/// letters): the key that types that character on the plain, else the Shift layer of `layout`.
/// Nothing for a key that is not printable or that the layout lacks.
std::optional<std::uint16_t> printableKeyCode(int qtKey, const LayoutScan& layout);

/// The platform's flags of `modifiers` alone.
platform::EventFlags modifierFlags(Qt::KeyboardModifiers modifiers);
/// Qt's modifiers of `modifiers`: Shift, Command, Control and Option alone.
Qt::KeyboardModifiers qtModifiers(Modifiers modifiers);

} // namespace kestrova::ui::QtKeys
