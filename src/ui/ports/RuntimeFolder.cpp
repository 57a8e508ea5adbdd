#include "ui/ports/RuntimeFolder.hpp"

#include <QStandardPaths>

namespace kestrova::ui::RuntimeFolder {

std::optional<std::filesystem::path> user() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty()) {
        return std::nullopt;
    }
    return std::filesystem::path(runtime.toStdString()) / "Kestrova";
}

bool make(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return false;
    }
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, error);
    return !error;
}

} // namespace kestrova::ui::RuntimeFolder
