#include "ui/ports/RuntimeFolder.hpp"

#include "core/support/Digest.hpp"
#include "platform/files/PrivateFolder.hpp"
#include "platform/files/TemporaryDirectory.hpp"
#include "platform/files/UserFolder.hpp"

#include <QStandardPaths>
#include <cstdlib>
#include <fmt/format.h>
#include <sys/stat.h>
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
    return std::filesystem::path(shortFolderRoot) /
           (shortFolderPrefix() + Digest::of(std::filesystem::absolute(place).string()));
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
