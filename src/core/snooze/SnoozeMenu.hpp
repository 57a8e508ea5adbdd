#pragma once

#include "core/snooze/SnoozeClock.hpp"
#include "core/snooze/SnoozeRow.hpp"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrova {

/// The rows of the snooze picker for one typed text at one clock: the moment the text means, then
/// the presets whose titles it starts a word of.
class SnoozeMenu {
public:
    static constexpr std::string_view unreadableTitle = "Cannot parse input";

    SnoozeMenu(std::string_view text, const SnoozeClock& clock);

    /// Never empty.
    const std::vector<SnoozeRow>& rows() const { return rows_; }
    /// The row selected at first: 0, or none when the only row is the unreadable one.
    std::optional<std::size_t> highlight() const { return highlight_; }
    /// The first row of `kind` (for a preset, of that preset), or none when the menu has none:
    /// how a choice made while the menu was rebuilt finds its row again.
    std::optional<std::size_t> firstRow(const SnoozeRow::Kind& kind) const;

private:
    std::vector<SnoozeRow> rows_;
    std::optional<std::size_t> highlight_;
};

} // namespace kestrova
