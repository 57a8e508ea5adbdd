#include "ui/ports/QtPasteboard.hpp"

#include <QClipboard>
#include <QGuiApplication>

namespace kestrova::ui {

// Setting the text replaces every format the clipboard held.
void QtPasteboard::replaceWithPlainText(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text), QClipboard::Clipboard);
}

} // namespace kestrova::ui
