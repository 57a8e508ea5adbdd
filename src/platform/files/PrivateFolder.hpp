#pragma once

// A folder of the program's that only this user can enter, for files handed to other programs of
// the same user (an e-mail's attachment): never a fixed name in the shared temporary folder, which
// another user could make first or read.

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace kestrova::platform::PrivateFolder {

/// `name` under the runtime folder when that is an absolute path, else under the cache folder
/// (`cacheHome`, else ".cache" in `home`, each only when absolute); nothing when none is.
std::optional<std::filesystem::path> resolve(std::string_view name,
                                             std::optional<std::string_view> runtimeDir,
                                             std::optional<std::string_view> cacheHome,
                                             std::optional<std::string_view> home);

/// Makes the folder with mode 0700, and the missing folders above it. A folder that exists must
/// be a folder of this user's, not a link, and is closed to everyone else. The error otherwise.
std::error_code make(const std::filesystem::path& folder);

} // namespace kestrova::platform::PrivateFolder
