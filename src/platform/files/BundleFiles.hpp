#pragma once

// The file operations that move the application's bundle into an Applications folder: copies
// made through a staging folder on the destination's volume, an existing copy replaced in one
// step, and the quarantine mark taken off the copy.

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

namespace kestrova::platform {

class BundleFiles {
public:
    using Path = std::filesystem::path;

    virtual ~BundleFiles() = default;

    virtual bool isWritableFolder(const Path& folder) = 0;
    virtual bool exists(const Path& path) = 0;
    /// The path with its symbolic links resolved, as far as it exists.
    virtual Path resolved(const Path& path) = 0;
    /// The whole file when it holds at most `maxSize` bytes; nothing otherwise.
    virtual std::optional<std::string> readSmallFile(const Path& path, std::size_t maxSize) = 0;
    /// Makes `folder` and the missing folders above it.
    virtual std::error_code makeFolders(const Path& folder) = 0;
    /// A new, empty staging folder on the same volume as `destinationFolder`.
    virtual std::optional<Path> makeStagingFolder(const Path& destinationFolder, std::error_code& error) = 0;
    /// Copies the folder `from` with everything in it to `to`, symbolic links as links.
    virtual std::error_code copyTree(const Path& from, const Path& to) = 0;
    /// Takes the quarantine mark off `folder` and everything below it, never following links;
    /// each removal's result is ignored.
    virtual void removeQuarantine(const Path& folder) = 0;
    /// Puts `replacement` where `existing` is in one step; the old item ends up where
    /// `replacement` was.
    virtual std::error_code replaceItem(const Path& existing, const Path& replacement) = 0;
    virtual std::error_code moveItem(const Path& from, const Path& to) = 0;
    virtual void removeTree(const Path& path) = 0;
    virtual std::error_code moveToTrash(const Path& path) = 0;
};

/// The operations on this machine. The trash is the user's trash folder of the desktop's
/// standard, the quarantine mark a user extended attribute.
class LinuxBundleFiles final : public BundleFiles {
public:
    static constexpr const char* quarantineAttribute = "user.com.apple.quarantine";

    /// `trashFolder` holds the "files" and "info" folders of the user's trash.
    explicit LinuxBundleFiles(Path trashFolder) : trashFolder_(std::move(trashFolder)) {}
    /// The trash under the user's data folder.
    static std::optional<Path> userTrashFolder();

    bool isWritableFolder(const Path& folder) override;
    bool exists(const Path& path) override;
    Path resolved(const Path& path) override;
    std::optional<std::string> readSmallFile(const Path& path, std::size_t maxSize) override;
    std::error_code makeFolders(const Path& folder) override;
    std::optional<Path> makeStagingFolder(const Path& destinationFolder, std::error_code& error) override;
    std::error_code copyTree(const Path& from, const Path& to) override;
    void removeQuarantine(const Path& folder) override;
    std::error_code replaceItem(const Path& existing, const Path& replacement) override;
    std::error_code moveItem(const Path& from, const Path& to) override;
    void removeTree(const Path& path) override;
    std::error_code moveToTrash(const Path& path) override;

private:
    Path trashFolder_;
};

} // namespace kestrova::platform
