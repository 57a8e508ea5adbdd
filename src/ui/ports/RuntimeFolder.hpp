#pragma once

#include <filesystem>
#include <optional>

namespace kestrova::ui::RuntimeFolder {

/// The program's folder in the user's runtime folder (`XDG_RUNTIME_DIR`, or the one Qt makes when
/// that is not set), where running copies register and listen for each other; nothing when Qt
/// finds no runtime folder.
std::optional<std::filesystem::path> user();

/// Makes `folder` and the folders on the way, the last one readable by the user alone; false when
/// it cannot be made.
bool make(const std::filesystem::path& folder);

} // namespace kestrova::ui::RuntimeFolder
