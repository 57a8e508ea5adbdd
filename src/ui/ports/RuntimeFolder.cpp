#include "ui/ports/RuntimeFolder.hpp"

#include "platform/files/PrivateFolder.hpp"
#include "platform/files/UserFolder.hpp"

#include <QStandardPaths>
#include <cstdlib>
#include <fmt/format.h>
#include <unistd.h>

namespace kestrova::ui::RuntimeFolder {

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

std::optional<std::string> provideUser() {
    if (!platform::UserFolder::environment("XDG_RUNTIME_DIR").value_or("").empty()) {
        return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path(error) / fmt::format("kestrova-runtime-{}", ::geteuid());
    if (error) {
        return fmt::format("XDG_RUNTIME_DIR is not set and there is no temporary folder: {}",
                           error.message());
    }
    if (const std::error_code failure = platform::PrivateFolder::make(folder)) {
        return fmt::format("XDG_RUNTIME_DIR is not set and {} cannot be a runtime folder: {}",
                           folder.string(), failure.message());
    }
    ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    return fmt::format("XDG_RUNTIME_DIR is not set; using {}", folder.string());
}

} // namespace kestrova::ui::RuntimeFolder
