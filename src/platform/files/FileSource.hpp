#pragma once

// Reads files named by their absolute paths, as the system names them, below a root that tests
// move elsewhere: the fixed locations of another application's files stay exact in the code.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace kestrova::platform {

class FileSource {
public:
    virtual ~FileSource() = default;

    /// The bytes of the regular file at `absolutePath`; nothing when the path is not absolute,
    /// the file cannot be read, or it holds more than `maxSize` bytes.
    virtual std::optional<std::string> read(const std::filesystem::path& absolutePath,
                                            std::size_t maxSize) const = 0;
};

/// The files of this machine below `root` ("/" for the machine's own); a root that is no absolute
/// path reads nothing.
class RootedFileSource final : public FileSource {
public:
    explicit RootedFileSource(std::filesystem::path root = "/");

    std::optional<std::string> read(const std::filesystem::path& absolutePath,
                                    std::size_t maxSize) const override;

private:
    std::filesystem::path root_;
};

} // namespace kestrova::platform
