/*
 * Compares snooze picks by calendar value rather than by pointer, and builds them around their own
 * clone.
 */
#include "engine/pickers/Pick.hpp"

namespace kestrova {

bool Pick::Snooze::operator==(const Snooze& other) const {
    if (target != other.target) {
        return false;
    }
    // Two missing calendars are equal; one missing is not.
    if (!calendar || !other.calendar) {
        return !calendar && !other.calendar;
    }
    return *calendar == *other.calendar;
}

Pick Pick::snooze(std::optional<double> target, const icu::Calendar& calendar) {
    return {Snooze{target, std::shared_ptr<const icu::Calendar>(calendar.clone())}};
}

} // namespace kestrova
