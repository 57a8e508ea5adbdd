#pragma once

#include <cstdint>
#include <optional>

namespace kestrova::platform::MacKeyCodes {

/// The Linux input (evdev) code of the key that sends Mac virtual key code `keyCode`, on an ANSI,
/// ISO or JIS keyboard; nothing for a code no key sends.
std::optional<std::uint32_t> evdevCode(std::uint16_t keyCode, bool isoKeyboard);

/// The Mac virtual key code of the key with Linux input code `evdevCode`, the table read backwards;
/// nothing for a key without one.
std::optional<std::uint16_t> keyCode(std::uint32_t evdevCode, bool isoKeyboard);

} // namespace kestrova::platform::MacKeyCodes
