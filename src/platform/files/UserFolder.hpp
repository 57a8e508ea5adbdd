#pragma once

// The program's own folder under one of the user's base folders: the one an XDG variable names,
// else its usual place in the home folder.

#include <filesystem>
#include <optional>
#include <string_view>

namespace kestrova::platform::UserFolder {

/// "Kestrova" under `xdgHome` when that is an absolute path, else under `inHome` in `home` when that
/// is an absolute path; nothing when neither is.
std::optional<std::filesystem::path> resolve(std::optional<std::string_view> xdgHome,
                                             std::optional<std::string_view> home,
                                             const std::filesystem::path& inHome);

/// The process's environment variable `name`; nothing when it is not set.
std::optional<std::string_view> environment(const char* name);

} // namespace kestrova::platform::UserFolder
