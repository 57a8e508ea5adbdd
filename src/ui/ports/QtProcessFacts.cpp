/*
 * Gathers the process's id, its program's folder and the facts of a bundle, which are read from an
 * information file in a given folder.
 */
#include "ui/ports/QtProcessFacts.hpp"

#include "app/ports/BundleInfo.hpp"
#include "platform/files/FileSource.hpp"

#include <QCoreApplication>

namespace kestrova::ui::QtProcessFacts {

std::optional<BundleFacts> bundleIn(const std::filesystem::path& folder) {
    const std::filesystem::path absolute = std::filesystem::absolute(folder);
    const std::filesystem::path info = absolute / BundleInfo::fileName;
    std::error_code error;
    // A missing file gives empty facts, but one that cannot be read gives no value, so callers can
    // tell the two apart. A lookup that fails counts as missing instead of throwing.
    if (!std::filesystem::exists(info, error)) {
        return BundleFacts{};
    }
    const auto bytes = platform::RootedFileSource().read(info, BundleInfo::maxSize);
    return bytes ? BundleInfo::read(*bytes, absolute.string()) : std::nullopt;
}

ProcessFacts current(std::vector<std::string> arguments, BundleFacts bundle) {
    return {.pid = static_cast<std::int32_t>(QCoreApplication::applicationPid()),
            .arguments = std::move(arguments),
            .bundle = std::move(bundle)};
}

std::filesystem::path programFolder() {
    return QCoreApplication::applicationDirPath().toStdString();
}

} // namespace kestrova::ui::QtProcessFacts
