/*
 * Watches the whole application's events to catch key presses meant for this window before its
 * widgets see them. Each is translated and handed to the routing, which closes, terminates or
 * sends an edit action.
 */
#include "ui/panels/EditingWindow.hpp"

#include "ui/panels/KeyEventTranslation.hpp"
#include "ui/panels/WindowKeys.hpp"

#include <QApplication>
#include <QKeyEvent>

namespace kestrova::ui {

EditingWindow::EditingWindow(std::function<void()> terminate, QWidget* parent) : QWidget(parent, Qt::Window) {
    routing_.performClose = [this] { close(); };
    routing_.terminate = std::move(terminate);
    // The window's shortcuts come before its focused widget's, as a menu's key equivalents would.
    qApp->installEventFilter(this);
}

EditingWindow::~EditingWindow() {
    qApp->removeEventFilter(this);
}

bool EditingWindow::eventFilter(QObject* receiver, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !WindowKeys::isFirstDelivery(receiver, *this)) {
        return false;
    }
    // A true result stops the event here; false lets it travel on to its receiver.
    return routing_.route(keyEventFrom(static_cast<const QKeyEvent&>(*event)),
                          [this](EditAction action) { return WindowKeys::sendEditAction(*this, action); });
}

} // namespace kestrova::ui
