#pragma once

// Where the program keeps state that outlives a run but is no setting (the Command Log): its own
// folder under the XDG state folder.

#include <filesystem>
#include <optional>
#include <string_view>

namespace kestrova::platform::StateDirectory {

/// "Kestrova" under `xdgStateHome` when that is an absolute path, else under ".local/state" in
/// `home` when that is an absolute path; nothing when neither is.
std::optional<std::filesystem::path> resolve(std::optional<std::string_view> xdgStateHome,
                                             std::optional<std::string_view> home);

/// The folder for this process, from its environment (the user's entry in the password database
/// when HOME is no absolute path), resolved once on first use.
const std::optional<std::filesystem::path>& kestrova();

} // namespace kestrova::platform::StateDirectory
