/*
 * Carries out the bundle's file steps on Linux with std::filesystem, and with direct system calls
 * where that library has no equivalent. Failures mostly come back as error codes, empty results or
 * false, so the caller decides what happens next. The trash folder is the only state held, and
 * only moveToTrash uses it.
 */
#include "platform/files/BundleFiles.hpp"

#include "platform/files/FileIO.hpp"
#include "platform/files/UserFolder.hpp"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

namespace kestrova::platform {

namespace {

namespace fs = std::filesystem;

/// A name in the trash's "files" folder that is not taken yet: the item's own, else with a count.
fs::path freeTrashName(const fs::path& files, const fs::path& name) {
    fs::path candidate = files / name;
    // The link itself is looked at, so a dangling link also counts as taken. With "Notes" and
    // "Notes 2" present, the result is "Notes 3".
    for (int count = 2; fs::exists(fs::symlink_status(candidate)); ++count) {
        candidate = files / (name.string() + " " + std::to_string(count));
    }
    return candidate;
}

/// The deletion date a trash record carries: local time, without a zone.
std::string localTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char text[32];
    // strftime returns the length without the final NUL, 19 for a four-digit year, which sets the
    // string's length.
    return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local));
}

} // namespace

std::optional<fs::path> LinuxBundleFiles::userTrashFolder() {
    const std::optional<fs::path> data = UserFolder::resolve(UserFolder::environment("XDG_DATA_HOME"),
                                                             UserFolder::environment("HOME"), ".local/share");
    if (!data) {
        return std::nullopt;
    }
    // The trash sits beside the program's own data folder, not in it.
    return data->parent_path() / "Trash";
}

bool LinuxBundleFiles::isWritableFolder(const Path& folder) {
    std::error_code error;
    return fs::is_directory(folder, error) && ::access(folder.c_str(), W_OK) == 0;
}

bool LinuxBundleFiles::exists(const Path& path) {
    std::error_code error;
    // Links are not followed: one whose target is gone still occupies the path.
    return fs::exists(fs::symlink_status(path, error));
}

fs::path LinuxBundleFiles::resolved(const Path& path) {
    std::error_code error;
    const fs::path canonical = fs::weakly_canonical(path, error);
    // When resolving fails, the caller gets the path as given, never an empty one.
    return error ? path : canonical;
}

std::optional<std::string> LinuxBundleFiles::readSmallFile(const Path& path, std::size_t maxSize) {
    return FileIO::readWhole(path, maxSize);
}

std::error_code LinuxBundleFiles::makeFolders(const Path& folder) {
    std::error_code error;
    fs::create_directories(folder, error);
    return error;
}

std::optional<fs::path> LinuxBundleFiles::makeStagingFolder(const Path& destinationFolder,
                                                            std::error_code& error) {
    // mkdtemp needs the six X's at the very end and overwrites them in place, so afterwards this
    // string holds the real folder name. Lying inside the destination folder lets the finished
    // copy be renamed into place.
    std::string pattern = (destinationFolder / ".Kestrova-staging.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error = FileIO::lastError();
        return std::nullopt;
    }
    // The caller's variable may still hold an earlier error.
    error.clear();
    return fs::path(pattern);
}

std::error_code LinuxBundleFiles::copyTree(const Path& from, const Path& to) {
    std::error_code error;
    // Without copy_symlinks, links would be followed and their targets' contents copied. A file
    // already present at the destination is an error, as no overwrite option is given.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    return error;
}

// The folder gets its own call because the iterator yields only what lies below it.
void LinuxBundleFiles::removeQuarantine(const Path& folder) {
    (void)::lremovexattr(folder.c_str(), quarantineAttribute);
    std::error_code error;
    fs::recursive_directory_iterator items(folder, error);
    if (error) {
        return;
    }
    for (const fs::directory_entry& item : items) {
        (void)::lremovexattr(item.path().c_str(), quarantineAttribute);
    }
}

std::error_code LinuxBundleFiles::replaceItem(const Path& existing, const Path& replacement) {
    // The exchange needs both paths to exist on one file system. The old item is not deleted, so
    // clearing it away is left to the caller.
    if (::renameat2(AT_FDCWD, replacement.c_str(), AT_FDCWD, existing.c_str(), RENAME_EXCHANGE) != 0) {
        return FileIO::lastError();
    }
    return {};
}

std::error_code LinuxBundleFiles::moveItem(const Path& from, const Path& to) {
    std::error_code error;
    // A rename does not cross file systems; such a move returns an error and leaves the item in
    // place.
    fs::rename(from, to, error);
    return error;
}

void LinuxBundleFiles::removeTree(const Path& path) {
    std::error_code error;
    fs::remove_all(path, error);
}

std::error_code LinuxBundleFiles::moveToTrash(const Path& path) {
    const fs::path files = trashFolder_ / "files";
    const fs::path info = trashFolder_ / "info";
    std::error_code error;
    fs::create_directories(files, error);
    if (!error) {
        fs::create_directories(info, error);
    }
    if (error) {
        return error;
    }
    const fs::path target = freeTrashName(files, path.filename());
    const std::string record =
        "[Trash Info]\nPath=" + fs::absolute(path).string() + "\nDeletionDate=" + localTimeNow() + "\n";
    // The record is written before the move, so a failed write leaves the item untouched. Its name
    // follows the chosen trash name, pairing "Notes 2" with "Notes 2.trashinfo", while Path keeps
    // the original location.
    if (std::error_code failure =
            FileIO::replaceAtomically(info / (target.filename().string() + ".trashinfo"), record)) {
        return failure;
    }
    fs::rename(path, target, error);
    return error;
}

} // namespace kestrova::platform
