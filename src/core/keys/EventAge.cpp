#include "core/keys/EventAge.hpp"

#include <limits>

namespace kestrova {

namespace {

constexpr std::uint64_t nanosecondsPerSecond = 1'000'000'000;
/// Clocks of the event source and of the caller may disagree by this much.
constexpr std::uint64_t aheadTolerance = 10'000'000;
/// A nanosecond timestamp older than this is suspected to be in absolute-time units.
constexpr std::uint64_t plausibleAge = 10 * nanosecondsPerSecond;

double toSeconds(std::uint64_t nanoseconds) {
    return static_cast<double>(nanoseconds) / static_cast<double>(nanosecondsPerSecond);
}

/// The age of a timestamp already on the nanosecond clock, when it is plausible.
std::optional<double> plausibleAgeOf(std::uint64_t timestamp, std::uint64_t now) {
    if (timestamp > now) {
        return timestamp - now <= aheadTolerance ? std::optional<double>(0.0) : std::nullopt;
    }
    if (now - timestamp <= plausibleAge) {
        return toSeconds(now - timestamp);
    }
    return std::nullopt;
}

std::optional<std::uint64_t> converted(std::uint64_t timestamp, std::uint32_t numer, std::uint32_t denom) {
    if (numer == denom || denom == 0) {
        return std::nullopt;
    }
    if (numer != 0 && timestamp > std::numeric_limits<std::uint64_t>::max() / numer) {
        return std::nullopt;
    }
    return timestamp * numer / denom;
}

} // namespace

std::optional<double> EventAge::seconds(std::uint64_t timestamp, std::uint64_t nowNanoseconds,
                                        std::uint32_t timebaseNumer, std::uint32_t timebaseDenom) {
    if (timestamp == 0) {
        return std::nullopt;
    }
    if (timestamp > nowNanoseconds) {
        return plausibleAgeOf(timestamp, nowNanoseconds);
    }
    if (const auto age = plausibleAgeOf(timestamp, nowNanoseconds)) {
        return age;
    }
    if (const auto nanoseconds = converted(timestamp, timebaseNumer, timebaseDenom)) {
        if (const auto age = plausibleAgeOf(*nanoseconds, nowNanoseconds)) {
            return age;
        }
    }
    // Implausibly old on either reading: an age above the stale limit, so the key passes.
    return toSeconds(nowNanoseconds - timestamp);
}

double Keymap::prefixTimeout(double slowKeysDelay) {
    // A NaN delay fails the comparison and adds nothing.
    return slowKeysDelay > 0 ? basePrefixTimeout + 2 * slowKeysDelay : basePrefixTimeout;
}

double Keymap::prefixTimeout(double slowKeysDelay, bool voiceOverRunning) {
    return prefixTimeout(slowKeysDelay) + (voiceOverRunning ? voiceOverPrefixExtraWait : 0.0);
}

} // namespace kestrova
