#include "ui/ports/RuntimeFolder.hpp"

#include "core/support/Digest.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/files/PrivateFolder.hpp"
#include "platform/files/TemporaryDirectory.hpp"
#include "platform/files/UserFolder.hpp"

#include <QStandardPaths>
#include <cstdlib>
#include <fmt/format.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace kestrova::ui::RuntimeFolder {

namespace {

std::string shortFolderPrefix() {
    return fmt::format("kestrova-{}-", ::geteuid());
}

} // namespace

std::optional<std::filesystem::path> user() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(runtime.toStdString()) / "Kestrova";
}

bool make(const std::filesystem::path& folder) {
    return !platform::PrivateFolder::make(folder);
}

bool isPrivate(const std::filesystem::path& folder) {
    struct stat status {};
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & 07777) == 0700;
}

std::filesystem::path shortFolder(const std::filesystem::path& place) {
    std::error_code unlinked;
    if (std::filesystem::path linked = std::filesystem::read_symlink(place, unlinked); !unlinked) {
        return linked;
    }
    return std::filesystem::path(shortFolderRoot) /
           (shortFolderPrefix() + Digest::of(std::filesystem::absolute(place).string()));
}

std::optional<std::string> makeShortFolder(const std::filesystem::path& place) {
    if (const std::filesystem::path linked = shortFolder(place); isPrivate(linked)) {
        return std::nullopt;
    }
    // A link whose folder went (with its last socket, or a cleaning of the temporary folder), or
    // was replaced, stands for nothing any more.
    ::unlink(place.c_str());
    const std::filesystem::path named = shortFolder(place);
    const std::error_code taken = platform::PrivateFolder::make(named);
    if (!taken) {
        return std::nullopt;
    }
    // The name is known to everyone, so another user may have made it first: a folder whose name
    // nobody could guess is safe from that, and the link in the user's own folder leads to it.
    std::string unguessable =
        (std::filesystem::path(shortFolderRoot) / (shortFolderPrefix() + "XXXXXX")).string();
    const auto refused = [&](const std::string& why) {
        return fmt::format("{} is not a folder of this user's alone ({}), and {}", named.string(),
                           taken.message(), why);
    };
    if (::mkdtemp(unguessable.data()) == nullptr) {
        return refused("no other can be made: " + platform::FileIO::lastError().message());
    }
    if (const std::error_code unmade = platform::PrivateFolder::make(place.parent_path())) {
        ::rmdir(unguessable.c_str());
        return refused(fmt::format("{} cannot be made: {}", place.parent_path().string(), unmade.message()));
    }
    if (::symlink(unguessable.c_str(), place.c_str()) != 0) {
        const std::string unlinkable = platform::FileIO::lastError().message();
        ::rmdir(unguessable.c_str());
        // Another copy of the user's linked a folder first.
        if (!isPrivate(shortFolder(place))) {
            return refused(fmt::format("{} cannot link to another: {}", place.string(), unlinkable));
        }
    }
    return std::nullopt;
}

void removeShortFolder(const std::filesystem::path& place) {
    const std::filesystem::path folder = shortFolder(place);
    // Only an emptied folder goes; the link goes with it.
    if (isPrivate(folder) && ::rmdir(folder.c_str()) == 0) {
        std::error_code unlinked;
        if (std::filesystem::read_symlink(place, unlinked) == folder) {
            ::unlink(place.c_str());
        }
    }
}

std::optional<std::string> provideUser() {
    if (!platform::UserFolder::environment("XDG_RUNTIME_DIR").value_or("").empty()) {
        return std::nullopt;
    }
    const std::filesystem::path folder =
        platform::TemporaryDirectory::path() / fmt::format("kestrova-runtime-{}", ::geteuid());
    if (const std::error_code failure = platform::PrivateFolder::make(folder)) {
        return fmt::format("XDG_RUNTIME_DIR is not set and {} cannot be a runtime folder: {}",
                           folder.string(), failure.message());
    }
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    return fmt::format("XDG_RUNTIME_DIR is not set; using {}", folder.string());
}

} // namespace kestrova::ui::RuntimeFolder
