#include "ui/settings/QtKeyMonitor.hpp"

#include "app/settings/SettingsWindow.hpp"
#include "ui/panels/KeyEventTranslation.hpp"
#include "ui/panels/WindowKeys.hpp"
#include "ui/settings/FormLabel.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace kestrova::ui {

namespace {

/// The Settings window `receiver` belongs to, when the event's first delivery is there.
const QWidget* settingsWindow(const QObject* receiver) {
    if (!receiver->isWidgetType()) {
        return nullptr;
    }
    const QWidget* window = static_cast<const QWidget*>(receiver)->window();
    if (window->objectName() != qString(kestrova::SettingsWindow::windowID) ||
        !WindowKeys::isFirstDelivery(receiver, *window)) {
        return nullptr;
    }
    return window;
}

KeyPress keyPressFrom(const KeyEvent& key) {
    KeyPress press;
    press.keyCode = key.keyCode;
    press.modifiers = key.flags.modifiers();
    press.fnHeld = key.flags.contains(KeyEventFlags::function);
    press.isRepeat = key.isRepeat;
    return press;
}

class KeyFilter final : public QObject {
public:
    explicit KeyFilter(KeyMonitor::Handler handler) : handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const bool isPress = event->type() == QEvent::KeyPress;
        if ((!isPress && event->type() != QEvent::ShortcutOverride) || !settingsWindow(receiver)) {
            return false;
        }
        if (!isPress) {
            // Taken as an ordinary key, so no shortcut fires and the press comes to this filter.
            event->accept();
            return true;
        }
        const KeyEvent key = keyEventFrom(static_cast<const QKeyEvent&>(*event));
        // A modifier pressed alone is no key of its own.
        if (!key.isKeyDown) {
            return false;
        }
        const QWidget* window = static_cast<const QWidget*>(receiver)->window();
        return handler_({keyPressFrom(key), window->objectName().toStdString()});
    }

private:
    KeyMonitor::Handler handler_;
};

} // namespace

platform::Subscription QtKeyMonitor::addLocalKeyDownMonitor(Handler handler) {
    QPointer<KeyFilter> filter = new KeyFilter(std::move(handler));
    qApp->installEventFilter(filter);
    // The handler may end its own subscription, so the filter goes once the event is done.
    return platform::Subscription([filter] {
        if (filter) {
            qApp->removeEventFilter(filter);
            filter->deleteLater();
        }
    });
}

} // namespace kestrova::ui
