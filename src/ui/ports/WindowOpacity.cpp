#include "ui/ports/WindowOpacity.hpp"

#include "ui/ports/DesktopCompositor.hpp"

#include <QGuiApplication>

namespace kestrova::ui::WindowOpacity {

bool isSupported() {
    // Qt asks the platform only through private interfaces; its name is the public answer.
    return QGuiApplication::platformName() == QStringLiteral("xcb");
}

bool fades() {
    return isSupported() && DesktopCompositor::drawsTranslucency();
}

void set(QWidget& window, double opacity) {
    if (isSupported()) {
        window.setWindowOpacity(opacity);
    }
}

} // namespace kestrova::ui::WindowOpacity
