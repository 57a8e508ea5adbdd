/*
 * Works out where a private folder goes from up to three base folders, then makes it on disk.
 * `resolve` only builds a path and looks at nothing on disk; `make` creates that folder, or takes
 * one already there once its kind, owner and mode have been checked.
 */
#include "platform/files/PrivateFolder.hpp"

#include "platform/files/FileIO.hpp"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrova::platform::PrivateFolder {
namespace {

bool isAbsolute(std::optional<std::string_view> path) {
    return path && !path->empty() && path->front() == '/';
}

} // namespace

std::optional<std::filesystem::path> resolve(std::string_view name,
                                             std::optional<std::string_view> runtimeDir,
                                             std::optional<std::string_view> cacheHome,
                                             std::optional<std::string_view> home) {
    if (isAbsolute(runtimeDir)) {
        return std::filesystem::path(*runtimeDir) / name;
    }
    if (isAbsolute(cacheHome)) {
        return std::filesystem::path(*cacheHome) / name;
    }
    if (isAbsolute(home)) {
        return std::filesystem::path(*home) / ".cache" / name;
    }
    return std::nullopt;
}

std::error_code make(const std::filesystem::path& folder) {
    if (!FileIO::makeFolders(folder.parent_path())) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    // An entry that exists already is no error yet: the checks below decide whether it will do.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return FileIO::lastError();
    }
    struct stat status {};
    // lstat looks at a link itself, so a link to a folder fails the S_ISDIR check instead of being
    // followed.
    if (::lstat(folder.c_str(), &status) != 0) {
        return FileIO::lastError();
    }
    if (!S_ISDIR(status.st_mode)) {
        return std::make_error_code(std::errc::not_a_directory);
    }
    if (status.st_uid != ::geteuid()) {
        return std::make_error_code(std::errc::permission_denied);
    }
    // 07777 covers the set-id and sticky bits too, so 01700 is reset just as 0755 is.
    if ((status.st_mode & 07777) != 0700 && ::chmod(folder.c_str(), 0700) != 0) {
        return FileIO::lastError();
    }
    return {};
}

} // namespace kestrova::platform::PrivateFolder
