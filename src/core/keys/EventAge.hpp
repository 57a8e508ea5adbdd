#pragma once

#include <cstdint>
#include <optional>

namespace kestrova {

/// How old a key event is. The gate lets keys through that reach it late, so an age that cannot
/// be known counts as old.
namespace EventAge {

/// The event's age in seconds. `timestamp` may be in nanoseconds or in the host's absolute-time
/// units (converted with `timebaseNumer` / `timebaseDenom`); both are accepted. Nothing when the
/// age cannot be known: no timestamp, or a timestamp more than 10 ms in the future.
std::optional<double> seconds(std::uint64_t timestamp, std::uint64_t nowNanoseconds,
                              std::uint32_t timebaseNumer, std::uint32_t timebaseDenom);

} // namespace EventAge

namespace Keymap {

/// Seconds the gate waits for the second key of a sequence with neither Slow Keys nor VoiceOver on.
inline constexpr double basePrefixTimeout = 1.0;
/// Added to the wait while VoiceOver runs: its announcements slow the user down.
inline constexpr double voiceOverPrefixExtraWait = 1.5;

/// The wait for the second key without VoiceOver: the base wait plus twice a positive Slow Keys
/// delay (each of the two keys is held that long before it counts).
double prefixTimeout(double slowKeysDelay);
double prefixTimeout(double slowKeysDelay, bool voiceOverRunning);

} // namespace Keymap

} // namespace kestrova
