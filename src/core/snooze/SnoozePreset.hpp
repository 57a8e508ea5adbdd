#pragma once

#include "core/support/RawValues.hpp"

#include <array>
#include <optional>
#include <string>

namespace kestrova {

/// The fixed snooze choices, in the order of their rows.
enum class SnoozePresetID { laterToday, tomorrow, thisWeekend, nextWeek, pickDateTime };

template <> struct RawValues<SnoozePresetID> {
    static constexpr std::array table{
        RawValue<SnoozePresetID>{SnoozePresetID::laterToday, "laterToday"},
        RawValue<SnoozePresetID>{SnoozePresetID::tomorrow, "tomorrow"},
        RawValue<SnoozePresetID>{SnoozePresetID::thisWeekend, "thisWeekend"},
        RawValue<SnoozePresetID>{SnoozePresetID::nextWeek, "nextWeek"},
        RawValue<SnoozePresetID>{SnoozePresetID::pickDateTime, "pickDateTime"},
    };
};

/// One preset choice; "Pick date & time…" has no moment, leaving the choice to Mail's own dialog.
struct SnoozePreset {
    SnoozePresetID id = SnoozePresetID::laterToday;
    std::string title;
    /// Seconds since 1970.
    std::optional<double> date;
    bool operator==(const SnoozePreset&) const = default;
};

} // namespace kestrova
