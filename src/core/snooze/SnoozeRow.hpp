#pragma once

#include "core/snooze/SnoozePreset.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

/// One row of the snooze picker.
struct SnoozeRow {
    struct Preset {
        SnoozePresetID id = SnoozePresetID::laterToday;
        bool operator==(const Preset&) const = default;
    };
    /// The moment the typed text means.
    struct Parsed {
        bool operator==(const Parsed&) const = default;
    };
    /// The typed text means nothing.
    struct Unreadable {
        bool operator==(const Unreadable&) const = default;
    };
    using Kind = std::variant<Preset, Parsed, Unreadable>;

    Kind kind;
    std::string title;
    /// The moment shown short; empty when there is none.
    std::string detail;
    /// Seconds since 1970; none for "Pick date & time…" and for the unreadable row.
    std::optional<double> date;
    /// Character positions of `title` that match the typed text.
    std::vector<std::size_t> highlights;

    bool operator==(const SnoozeRow&) const = default;

    bool isSelectable() const { return !std::holds_alternative<Unreadable>(kind); }
};

} // namespace kestrova
