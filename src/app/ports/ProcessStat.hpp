#pragma once

// The line the system gives for a process in /proc/<pid>/stat, read as far as telling whether
// the process has ended and when it started. The process's own name stands in it between
// parentheses and may hold anything, parentheses and spaces among it, so the fields are counted
// from the last closing parenthesis.

#include <cstdint>
#include <optional>
#include <string_view>

namespace kestrova::ProcessStat {

struct Status {
    /// The state letter: 'R' running, 'S' sleeping, 'Z' ended and not yet reaped, 'X' dead, …
    char state = 'R';
    /// When the process started, in the system's clock ticks after boot.
    std::int64_t startTime = 0;

    /// Whether the process has ended, though its parent may not have reaped it yet.
    bool hasEnded() const { return state == 'Z' || state == 'X'; }
    bool operator==(const Status&) const = default;
};

/// The state and start time in `line`; nothing when it has no name in parentheses, no letter for
/// the state, or no start time of decimal digits that fits 63 bits as the 22nd field.
std::optional<Status> read(std::string_view line);

} // namespace kestrova::ProcessStat
