/*
 * Draws the application's window icon into a fixed square, or the keyboard symbol when the
 * application has no icon set.
 */
#include "ui/settings/KestrovaMark.hpp"

#include "ui/panels/SymbolIcons.hpp"

#include <QApplication>

namespace kestrova::ui {

KestrovaMark::KestrovaMark(int size, QWidget* parent) : QLabel(parent) {
    const QIcon own = QApplication::windowIcon();
    const QIcon icon = own.isNull() ? SymbolIcons::icon("keyboard", size) : own;
    setPixmap(icon.pixmap(size, size));
    setFixedSize(size, size);
    setAlignment(Qt::AlignCenter);
}

} // namespace kestrova::ui
