#include "platform/files/StateDirectory.hpp"

#include <cstdlib>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace kestrova::platform::StateDirectory {
namespace {

constexpr std::string_view folderName = "Kestrova";

bool isAbsolute(std::optional<std::string_view> path) {
    return path && !path->empty() && path->front() == '/';
}

std::optional<std::string_view> environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::nullopt : std::optional<std::string_view>(value);
}

std::optional<std::string> passwordHome() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr) {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}

} // namespace

std::optional<std::filesystem::path> resolve(std::optional<std::string_view> xdgStateHome,
                                             std::optional<std::string_view> home) {
    if (isAbsolute(xdgStateHome)) {
        return std::filesystem::path(*xdgStateHome) / folderName;
    }
    if (isAbsolute(home)) {
        return std::filesystem::path(*home) / ".local" / "state" / folderName;
    }
    return std::nullopt;
}

const std::optional<std::filesystem::path>& kestrova() {
    static const std::optional<std::filesystem::path> folder = [] {
        const auto home = environment("HOME");
        if (isAbsolute(home)) {
            return resolve(environment("XDG_STATE_HOME"), home);
        }
        const auto fallback = passwordHome();
        return resolve(environment("XDG_STATE_HOME"),
                       fallback ? std::optional<std::string_view>(*fallback) : std::nullopt);
    }();
    return folder;
}

} // namespace kestrova::platform::StateDirectory
