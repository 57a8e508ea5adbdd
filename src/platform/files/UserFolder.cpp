/*
 * Builds the path of the program's folder from the base folders it is given, and looks up the
 * environment variables that can name them.
 */
#include "platform/files/UserFolder.hpp"

#include <cstdlib>

namespace kestrova::platform::UserFolder {
namespace {

constexpr std::string_view folderName = "Kestrova";

bool isAbsolute(std::optional<std::string_view> path) {
    return path && !path->empty() && path->front() == '/';
}

} // namespace

std::optional<std::filesystem::path> resolve(std::optional<std::string_view> xdgHome,
                                             std::optional<std::string_view> home,
                                             const std::filesystem::path& inHome) {
    if (isAbsolute(xdgHome)) {
        return std::filesystem::path(*xdgHome) / folderName;
    }
    if (isAbsolute(home)) {
        // "/home/u" and ".local/state" give "/home/u/.local/state/Kestrova"; an absolute `inHome`
        // would replace the home part.
        return std::filesystem::path(*home) / inHome / folderName;
    }
    return std::nullopt;
}

std::optional<std::string_view> environment(const char* name) {
    const char* value = std::getenv(name);
    // The view points into the environment, so it lasts only until the variable is changed.
    return value == nullptr ? std::nullopt : std::optional<std::string_view>(value);
}

} // namespace kestrova::platform::UserFolder
