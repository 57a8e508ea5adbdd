#pragma once

#include "app/ports/ProcessFacts.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::ui::QtProcessFacts {

/// The bundle in `folder`, as its info file there says; outside a bundle (no identifier, no
/// path) when the folder holds no info file. Nothing when the info file is damaged.
std::optional<BundleFacts> bundleIn(const std::filesystem::path& folder);

/// This process: its id, `arguments` and `bundle`.
ProcessFacts current(std::vector<std::string> arguments, BundleFacts bundle);

/// The folder that holds the program, where its bundle's info file lies.
std::filesystem::path programFolder();

} // namespace kestrova::ui::QtProcessFacts
