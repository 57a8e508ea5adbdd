#pragma once

#include <filesystem>
#include <optional>
#include <string>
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
/// The file in the program's runtime folder whose lock the running copy holds.
inline constexpr std::string_view lock = "lock";

/// Before Qt starts: when `XDG_RUNTIME_DIR` is not set, makes a folder of the user's alone in the
/// temporary folder, named after the user's id, and sets the variable to it, so that every start
/// finds the same folder and Qt has none to warn about. What to tell the person once: where the
/// folder is, or why none could be made; nothing when the variable was set.
std::optional<std::string> provideUser();

/// Makes `folder` and the missing folders on the way, each one the user's alone (0700), since
/// other users must not see which copies run nor reach their sockets; false when it cannot be made
/// or is not a folder of this user's.
bool make(const std::filesystem::path& folder);

} // namespace kestrova::ui::RuntimeFolder
