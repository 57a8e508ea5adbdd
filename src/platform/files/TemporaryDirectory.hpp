#pragma once

// The temporary folder the program makes its passing folders in: the one TMPDIR names, or the
// system's when TMPDIR names none, as other programs fall back. A TMPDIR left from a session whose
// folder was cleaned must not keep the program from starting.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::platform::TemporaryDirectory {

/// The system's temporary folder.
inline constexpr std::string_view system = "/tmp";

struct Choice {
    std::filesystem::path folder;
    /// What to tell the person once when TMPDIR was passed over; nothing when it was taken or unset.
    std::optional<std::string> note;
};

/// The folder `tmpdir` (TMPDIR's value) names when it is an absolute path to a folder; else the
/// system's. A relative path would put the program's folders below wherever it was started.
Choice choose(std::optional<std::string_view> tmpdir);

/// The process's temporary folder, from its environment.
std::filesystem::path path();

} // namespace kestrova::platform::TemporaryDirectory
