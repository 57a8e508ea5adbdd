#pragma once

#include "platform/events/EventFlag.hpp"
#include "platform/events/EventServices.hpp"

#include <cstdint>
#include <optional>
#include <utility>

namespace kestrova::SyntheticKeys {

/// The mark of the system's own key events, in their source user-data field: the key intake lets
/// every event that carries it through untouched.
inline constexpr std::int64_t tag = 0x4B657374726F7661; // "Kestrova"

/// Flags of a real arrow key: the numeric-pad and function-key flags.
inline constexpr platform::EventFlags arrowKeyFlags =
    platform::EventFlag::numericPad | platform::EventFlag::secondaryFunction;

/// Whether `event` is one of the system's own.
bool isTagged(const platform::Event& event);

/// A tagged key-down and key-up with exactly `flags`, from a private source so that they neither
/// read nor change the user's modifier keys; nothing when an event could not be made. The caller
/// posts the down, then the up, to the target process.
std::optional<std::pair<platform::EventRef, platform::EventRef>>
events(platform::EventServices& services, std::uint16_t keyCode, platform::EventFlags flags);

/// A tagged copy of the key-down `typed` and a key-up to go with it, for a key the intake held and
/// now hands on to the process it was typed into.
std::pair<platform::EventRef, platform::EventRef> handedOn(const platform::Event& typed);

} // namespace kestrova::SyntheticKeys
