#include "platform/files/FileSource.hpp"

#include "platform/files/FileIO.hpp"

#include <system_error>

namespace kestrova::platform {

RootedFileSource::RootedFileSource(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<std::string> RootedFileSource::read(const std::filesystem::path& absolutePath,
                                                  std::size_t maxSize) const {
    // A relative root would read below wherever the program was started.
    if (!absolutePath.is_absolute() || !root_.is_absolute()) {
        return std::nullopt;
    }
    const std::filesystem::path path = root_ / absolutePath.relative_path();
    // Checked before reading so that a huge file is never loaded, and after in case it grew.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > maxSize) {
        return std::nullopt;
    }
    auto bytes = FileIO::readWhole(path);
    if (!bytes || bytes->size() > maxSize) {
        return std::nullopt;
    }
    return bytes;
}

} // namespace kestrova::platform
