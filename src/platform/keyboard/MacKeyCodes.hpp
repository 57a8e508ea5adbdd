#pragma once

#include <cstdint>
#include <optional>

namespace kestrova::platform::MacKeyCodes {

/// The Linux input (evdev) code of the key that sends Mac virtual key code `keyCode`, on an ANSI,
/// ISO or JIS keyboard; nothing for a code no key sends.
std::optional<std::uint32_t> evdevCode(std::uint16_t keyCode, bool isoKeyboard);

} // namespace kestrova::platform::MacKeyCodes
