#pragma once

// Qt's keys and modifiers in the platform's terms, decided once for the panels and the simulated
// Mail's window: Command is the Control key, Control the Meta key and Option the Alt key.

#include "core/keys/LayoutScan.hpp"
#include "platform/events/Event.hpp"

#include <Qt>
#include <cstdint>
#include <optional>

namespace kestrova::ui::QtKeys {

/// A key that types no character of its own (Space aside), with its Mac virtual key code and what
/// its press carries as characters.
struct SpecialKey {
    Qt::Key key;
    std::uint16_t keyCode;
    const char* characters;
    /// The platform marks the press with the secondary-function flag.
    bool isFunctionKey;
};

/// The table's row for `qtKey`; nothing for any other key.
const SpecialKey* specialKey(int qtKey);

/// The key code of `qtKey`: a special key's from the table; a printable key's (Qt names it by its
/// unshifted character, upper case for letters) from the key that types that character on the
/// plain, else the Shift layer of `layout`. Nothing for a key neither knows (a lone modifier, a
/// media key).
std::optional<std::uint16_t> keyCode(int qtKey, const LayoutScan& layout);

/// The platform's flags of `qtKey` held with `modifiers`.
platform::EventFlags eventFlags(int qtKey, Qt::KeyboardModifiers modifiers);

} // namespace kestrova::ui::QtKeys
