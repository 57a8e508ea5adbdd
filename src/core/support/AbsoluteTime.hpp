#pragma once

#include "core/support/Duration.hpp"

#include <compare>
#include <limits>

namespace kestrova {

/// A point on the wall clock, in seconds since 1 January 2001 UTC: the clock of time budgets and
/// deadlines. Kept apart from `Uptime` so that the two clocks cannot be mixed by accident.
struct AbsoluteTime {
    /// Seconds from 1 January 1970 to 1 January 2001.
    static constexpr double secondsFrom1970To2001 = 978307200.0;

    double secondsSince2001 = 0;

    static constexpr AbsoluteTime fromSecondsSince1970(double seconds) {
        return AbsoluteTime{seconds - secondsFrom1970To2001};
    }
    /// The same instant as a date, in seconds since 1970.
    constexpr double secondsSince1970() const { return secondsSince2001 + secondsFrom1970To2001; }

    /// Later than any clock reading: the deadline of a run bounded only by its per-call time-outs.
    static constexpr AbsoluteTime never() { return AbsoluteTime{std::numeric_limits<double>::infinity()}; }

    constexpr AbsoluteTime operator+(Duration span) const {
        return AbsoluteTime{secondsSince2001 + span.inSeconds()};
    }
    constexpr AbsoluteTime operator-(Duration span) const {
        return AbsoluteTime{secondsSince2001 - span.inSeconds()};
    }
    /// The time from `earlier` to this time.
    constexpr Duration since(AbsoluteTime earlier) const {
        return Duration::seconds(secondsSince2001 - earlier.secondsSince2001);
    }

    constexpr AbsoluteTime operator+(double seconds) const {
        return AbsoluteTime{secondsSince2001 + seconds};
    }
    /// Seconds from `earlier` to this time.
    constexpr double operator-(AbsoluteTime earlier) const {
        return secondsSince2001 - earlier.secondsSince2001;
    }

    auto operator<=>(const AbsoluteTime&) const = default;
};

} // namespace kestrova
