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

/// Whether `folder` is as `make` leaves it: a folder, not a link, of this user's, closed to
/// everyone else. A process that only reads or connects there checks this instead, since a folder
/// in a shared place may have been made first by someone else.
bool isPrivate(const std::filesystem::path& folder);

/// Where the short folders go: the temporary folder every process of the user shares, with the
/// shortest path.
inline constexpr std::string_view shortFolderRoot = "/tmp";

/// The folder of this user's with a short name in the temporary folder that stands for `place`,
/// for what would not fit below `place` (a socket's path has a limit): the folder the link at
/// `place` names when `place` is one, else the one named after the user's id and a digest of
/// `place`, so that every process of the user finds the same one. Nothing is made; whether it is
/// the user's alone is for the reader to check (`isPrivate`).
std::filesystem::path shortFolder(const std::filesystem::path& place);

/// Makes the short folder for `place`, of the user's alone: the one named after the digest, or,
/// when another user made that name first (a folder or a link), a folder with a name nobody could
/// have known, which the link at `place` then names. Why neither could be made; nothing when the
/// folder `shortFolder(place)` names is the user's alone.
std::optional<std::string> makeShortFolder(const std::filesystem::path& place);

/// Removes the short folder for `place` when it is empty, and the link to it.
void removeShortFolder(const std::filesystem::path& place);

} // namespace kestrova::ui::RuntimeFolder
