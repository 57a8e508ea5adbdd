#pragma once

#include "core/snooze/SnoozeClock.hpp"
#include "core/snooze/SnoozePreset.hpp"

#include <optional>
#include <string_view>
#include <vector>

namespace kestrova::SnoozePresets {

std::string_view title(SnoozePresetID id);
/// When `id` snoozes until at the clock's present moment, or none (always none for
/// `pickDateTime`).
std::optional<double> date(SnoozePresetID id, const SnoozeClock& clock);
/// The presets offered now, in case order: those with a moment, then "Pick date & time…".
std::vector<SnoozePreset> available(const SnoozeClock& clock);

} // namespace kestrova::SnoozePresets
