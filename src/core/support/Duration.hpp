#pragma once

// Time has three types here, one for each question:
// - `Duration`: how long. Time-outs, budgets, floors, poll intervals and waits. Made only through
//   the named factories (`Duration::seconds(2)`, `Duration::milliseconds(50)`) and read only
//   through conversions that name their unit (`inSeconds()`), so a bare number cannot mean seconds
//   to one reader and milliseconds to another.
// - `AbsoluteTime`: when, on the wall clock (budgets and deadlines).
// - `Uptime`: when, on the clock that never jumps with the wall clock (event ages, key waits).
// Dates in records (snippets, stamps, the Command Log) stay seconds since 1970.

#include <compare>
#include <limits>

namespace kestrova {

class Duration {
public:
    constexpr Duration() = default;

    static constexpr Duration seconds(double seconds) { return Duration(seconds); }
    static constexpr Duration milliseconds(double milliseconds) { return Duration(milliseconds / 1000); }
    /// Longer than any wait: for a run bounded only by its per-call time-outs.
    static constexpr Duration infinite() { return Duration(std::numeric_limits<double>::infinity()); }

    constexpr double inSeconds() const { return seconds_; }
    /// For the Accessibility messaging time-out, which the platform takes as a float.
    constexpr float inSecondsFloat() const { return static_cast<float>(seconds_); }

    constexpr Duration operator+(Duration other) const { return Duration(seconds_ + other.seconds_); }
    constexpr Duration operator-(Duration other) const { return Duration(seconds_ - other.seconds_); }
    constexpr Duration operator*(double factor) const { return Duration(seconds_ * factor); }
    constexpr Duration operator/(double divisor) const { return Duration(seconds_ / divisor); }

    constexpr auto operator<=>(const Duration&) const = default;

private:
    constexpr explicit Duration(double seconds) : seconds_(seconds) {}

    double seconds_ = 0;
};

} // namespace kestrova
