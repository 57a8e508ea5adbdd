#pragma once

// How a running copy of the program registers itself for the others to find: one small JSON
// object per process with its id, bundle identifier and bundle folder, and what tells the process
// apart from a later one given the same id. Other processes of the same user write these files,
// so a reader takes nothing in them on trust.

#include "platform/workspace/Workspace.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::ApplicationRegistration {

/// A registration holds a process id and three paths' worth of text; anything larger is not one.
inline constexpr std::size_t maxSize = 16 * 1024;

/// What tells a process apart from an earlier or later one with the same id.
struct Process {
    /// When it started, in the system's clock ticks after boot.
    std::int64_t startTime = 0;
    /// The program file it runs.
    std::string executable{};
    bool operator==(const Process&) const = default;
};

struct Registration {
    /// Never terminated.
    platform::RunningApplication application{};
    /// Absent in a registration written before copies recorded it.
    std::optional<Process> process{};
    bool operator==(const Registration&) const = default;
};

/// The bytes of `registration` (whose termination is not recorded).
std::string encode(const Registration& registration);

/// The registration in `bytes`; nothing when they are larger than `maxSize`, are no JSON object,
/// lack a positive 32-bit "pid" or the texts "bundleIdentifier" and "bundlePath", or hold only one
/// of a non-negative "startTime" and a text "executable", or either of another kind. Other members
/// are ignored.
std::optional<Registration> read(std::string_view bytes);

} // namespace kestrova::ApplicationRegistration
