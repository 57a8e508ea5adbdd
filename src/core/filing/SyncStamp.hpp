#pragma once

#include "core/support/PropertyList.hpp"

#include <compare>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace kestrova {

/// When a synced value last changed and which Mac changed it. Stamps are ordered by time, then
/// by Mac id in code point order; the greater stamp wins a conflict between two Macs.
struct SyncStamp {
    /// Seconds since 1970.
    double at = 0;
    /// The id of the Mac that made the change.
    std::string by;

    /// The stamp a stored record holds as "at" and "by"; nothing unless "at" is a finite number
    /// (integer or real, never a boolean) and "by" a string. Other keys are ignored.
    static std::optional<SyncStamp> fromPropertyList(const PropertyList& record);

    bool operator==(const SyncStamp&) const = default;
    std::partial_ordering operator<=>(const SyncStamp&) const = default;
};

} // namespace kestrova

template <> struct std::hash<kestrova::SyncStamp> {
    std::size_t operator()(const kestrova::SyncStamp& stamp) const noexcept {
        return std::hash<double>{}(stamp.at) * 31 + std::hash<std::string>{}(stamp.by);
    }
};
