#pragma once

#include <filesystem>

namespace kestrova::platform::Translocation {

/// Where the system took a translocated bundle from; the path itself when it was not translocated
/// or the system's translocation library is missing, as it is on Linux.
std::filesystem::path originalLocation(const std::filesystem::path& path);

} // namespace kestrova::platform::Translocation
