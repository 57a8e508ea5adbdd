#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace kestrova::ui::RuntimeFolder {

/// The program's folder in the user's runtime folder (`XDG_RUNTIME_DIR`, or the one Qt makes when
/// that is not set), where running copies register and listen for each other; nothing when Qt
/// finds no runtime folder.
std::optional<std::filesystem::path> user();

/// The folders in the program's runtime folder where running copies register and where they listen
/// for notifications.
inline constexpr std::string_view registrations = "running";
inline constexpr std::string_view notifications = "notify";

/// Makes `folder` and the missing folders on the way, each one the user's alone (0700), since
/// other users must not see which copies run nor reach their sockets; false when it cannot be made
/// or is not a folder of this user's.
bool make(const std::filesystem::path& folder);

} // namespace kestrova::ui::RuntimeFolder
