#include "ui/ports/RuntimeFolder.hpp"

#include "platform/files/PrivateFolder.hpp"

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
    return !platform::PrivateFolder::make(folder);
}

} // namespace kestrova::ui::RuntimeFolder
