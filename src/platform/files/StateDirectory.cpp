/*
 * Finds the program's state folder from XDG_STATE_HOME and HOME, asking the password database for
 * a home folder only when those two give no absolute path.
 */
#include "platform/files/StateDirectory.hpp"

#include "platform/files/UserFolder.hpp"

#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace kestrova::platform::StateDirectory {
namespace {

std::optional<std::string> passwordHome() {
    // sysconf answers -1 when it has no size to suggest, and 16384 bytes are used then.
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // A user without an entry gives 0 with `found` null, so both are checked. The strings of
    // `entry` lie in `buffer`, hence the copy returned.
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr) {
        return std::nullopt;
    }
    return std::string(found->pw_dir);
}

} // namespace

std::optional<std::filesystem::path> resolve(std::optional<std::string_view> xdgStateHome,
                                             std::optional<std::string_view> home) {
    return UserFolder::resolve(xdgStateHome, home, ".local/state");
}

const std::optional<std::filesystem::path>& kestrova() {
    // An empty result is kept as well, so later changes to the environment go unnoticed.
    static const std::optional<std::filesystem::path> folder = [] {
        const auto xdgStateHome = UserFolder::environment("XDG_STATE_HOME");
        if (auto folder = resolve(xdgStateHome, UserFolder::environment("HOME"))) {
            return folder;
        }
        const auto fallback = passwordHome();
        return resolve(xdgStateHome, fallback ? std::optional<std::string_view>(*fallback) : std::nullopt);
    }();
    return folder;
}

} // namespace kestrova::platform::StateDirectory
