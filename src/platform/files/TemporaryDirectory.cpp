#include "platform/files/TemporaryDirectory.hpp"

#include "core/support/Text.hpp"
#include "platform/files/UserFolder.hpp"

#include <fmt/format.h>

namespace kestrova::platform::TemporaryDirectory {

namespace {

/// A value is cut here: it may be anything the environment was given, a pasted line included.
constexpr std::size_t shownScalars = 80;

} // namespace

Choice choose(std::optional<std::string_view> tmpdir) {
    if (!tmpdir) {
        return {std::filesystem::path(system), std::nullopt};
    }
    const std::filesystem::path named(*tmpdir);
    std::error_code error;
    if (named.is_absolute() && std::filesystem::is_directory(named, error)) {
        return {named, std::nullopt};
    }
    return {std::filesystem::path(system),
            fmt::format("TMPDIR {} is not {}; using {}", text::shownQuoted(*tmpdir, shownScalars),
                        named.is_absolute() ? "a folder" : "an absolute path", system)};
}

std::filesystem::path path() {
    return choose(UserFolder::environment("TMPDIR")).folder;
}

} // namespace kestrova::platform::TemporaryDirectory
