#pragma once

// The bits of an event's flags that say which modifiers were down and what kind of key it was,
// named once for the event tap's reader, the simulated Mail and its window.

#include "platform/events/Event.hpp"

namespace kestrova::platform::EventFlag {

inline constexpr EventFlags shift = 0x20000;
inline constexpr EventFlags control = 0x40000;
inline constexpr EventFlags option = 0x80000;
inline constexpr EventFlags command = 0x100000;
/// Set for the keys of the numeric pad, and for the arrow keys, which the system counts among them.
inline constexpr EventFlags numericPad = 0x200000;
/// Set for the arrow keys and the other keys that type no character of their own.
inline constexpr EventFlags secondaryFunction = 0x800000;

} // namespace kestrova::platform::EventFlag
