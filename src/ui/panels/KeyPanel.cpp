#include "ui/panels/KeyPanel.hpp"

#include "ui/panels/KeyEventTranslation.hpp"
#include "ui/panels/QtKeys.hpp"
#include "ui/panels/WindowKeys.hpp"
#include "ui/panels/WindowManager.hpp"
#include "ui/ports/ScreenCoordinates.hpp"
#include "ui/ports/WindowOpacity.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <QWindow>

namespace kestrova::ui {

KeyPanel::KeyPanel(int width)
    : QWidget(nullptr, WindowManager::panelFlags(PanelRole::picker, Qt::Tool | Qt::FramelessWindowHint |
                                                                        Qt::WindowStaysOnTopHint)),
      background_(new GlassBackground(GlassBackground::panelRadius, this)) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(background_);
    resize(width, initialHeight);
    WindowManager::floatOverMail(*this, PanelRole::picker);
    // Keys reach the focused widget first; the panel's routing must see them before it does.
    qApp->installEventFilter(this);
    // A panel that takes its window's keys loses the keyboard with that window.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* focus) {
        const QWidget* host = WindowManager::keysHost(*this);
        if (host != nullptr && isVisible() && focus != host->windowHandle() && onResignKey) {
            onResignKey();
        }
    });
}

KeyPanel::~KeyPanel() {
    qApp->removeEventFilter(this);
}

void KeyPanel::orderFrontAndMakeKey() {
    if (QWidget* active = QApplication::activeWindow(); active != nullptr && active != this) {
        previousKey_ = active;
    }
    show();
    raise();
    // A panel that takes its window's keys leaves that window the keyboard.
    if (WindowManager::keysHost(*this) == nullptr) {
        activateWindow();
    }
}

bool KeyPanel::isKey() const {
    if (const QWidget* host = WindowManager::keysHost(*this)) {
        return isVisible() && host->isActiveWindow();
    }
    return isActiveWindow();
}

void KeyPanel::orderOut(bool handBack) {
    const bool hadFocus = windowHandle() != nullptr && QGuiApplication::focusWindow() == windowHandle();
    hide();
    // A platform without a window manager (the offscreen one) leaves its focus on the hidden panel,
    // and then takes the panel's next activation for no change, so that it never has the keyboard
    // again. The window that had the keyboard before gets it back, as a window manager gives it,
    // unless the closing brought another window forward: the focus still shows on the panel until
    // that window's activation arrives, and Mail's asked for after it would win.
    // A window shown last whose activation has not arrived yet, as a window manager acts on it only
    // after the panel's, is the one the keyboard is on its way to.
    QWidget* back = lastShown_ != nullptr && lastShown_->isVisible() && !lastShown_->isActiveWindow()
                        ? lastShown_.data()
                        : previousKey_.data();
    if (handBack && hadFocus && back != nullptr && back->isVisible()) {
        back->activateWindow();
    }
}

void KeyPanel::setAlpha(double alpha) {
    WindowOpacity::set(*this, alpha);
}

void KeyPanel::setFrame(const platform::AXRect& frame) {
    // A frame that stays leaves the panel as drawn; one that moves or resizes is repainted by Qt.
    WindowManager::place(*this, ScreenCoordinates::current().toQt(frame));
}

void KeyPanel::focusField() {
    if (field_ == nullptr) {
        return;
    }
    field_->setFocus(Qt::ActiveWindowFocusReason);
    // The field of a panel that takes its window's keys is in no active window, so Qt tells it of
    // no focus; told, it shows its caret.
    if (WindowManager::keysHost(*this) != nullptr) {
        QFocusEvent focused(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QCoreApplication::sendEvent(field_, &focused);
    }
}

void KeyPanel::typeKey(const KeyEvent& event) {
    const QtKeys::SpecialKey* special = QtKeys::specialKeyOf(event.keyCode, event.characters);
    const QString text =
        special != nullptr
            ? QString::fromUtf8(special->text().data(), static_cast<qsizetype>(special->text().size()))
            : QString::fromStdString(event.characters);
    const int key = special != nullptr ? static_cast<int>(special->key)
                    : text.isEmpty()   ? 0
                                       : static_cast<int>(text.at(0).toUpper().unicode());
    const Qt::KeyboardModifiers modifiers = QtKeys::qtModifiers(event.flags.modifiers());
    // As the window system hands a key to the focused widget, through the routing's filter.
    QWidget* target = field_ != nullptr ? field_ : this;
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text, event.isRepeat);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text, event.isRepeat);
    QCoreApplication::sendEvent(target, &release);
}

// Qt draws no shadow of its own for a frameless window, so there is nothing to recompute; a
// repaint here would redraw the whole translucent panel on every keystroke. A panel that moves or
// resizes is repainted by Qt.
void KeyPanel::invalidateShadow() {}

void KeyPanel::setOnCancel(std::function<void()> onCancel) {
    routing.onCancel = std::move(onCancel);
}

bool KeyPanel::eventFilter(QObject* receiver, QEvent* event) {
    if (event->type() == QEvent::Show || event->type() == QEvent::WindowActivate) {
        noteShownOrActivated(*receiver, event->type());
    }
    // A window whose activation was asked for before the panel's arrives after the panel opened:
    // that window, not the one active then, has the keyboard to get back.
    if (event->type() == QEvent::WindowActivate && receiver != this && isVisible() && !isActiveWindow()) {
        if (auto* window = qobject_cast<QWidget*>(receiver); window != nullptr && window->isWindow()) {
            previousKey_ = window;
        }
    }
    if (QWidget* host = WindowManager::keysHost(*this); host != nullptr && isVisible()) {
        if (takeHostsInput(*host, *receiver, *event)) {
            return true;
        }
    }
    if (event->type() != QEvent::KeyPress || !WindowKeys::isFirstDelivery(receiver, *this)) {
        return false;
    }
    return routing.route(keyEventFrom(static_cast<const QKeyEvent&>(*event)),
                         [this](EditAction action) { return WindowKeys::sendEditAction(*this, action); });
}

void KeyPanel::noteShownOrActivated(QObject& receiver, QEvent::Type type) {
    auto* window = qobject_cast<QWidget*>(&receiver);
    if (window == nullptr || !window->isWindow() || window == this) {
        return;
    }
    if (type == QEvent::WindowActivate) {
        firstActivated_ = window == lastShown_ ? window : nullptr;
        lastShown_ = nullptr;
    } else if (WindowManager::takesKeyboardAsItShows(*window)) {
        lastShown_ = window;
    }
}

bool KeyPanel::takeHostsInput(const QWidget& host, QObject& receiver, QEvent& event) {
    if (!receiver.isWindowType() || &receiver == windowHandle()) {
        return false;
    }
    if (event.type() == QEvent::MouseButtonPress) {
        // A click beside the panel ends it, as it would end a popup of its own; the click itself
        // goes on to where it was made.
        QMetaObject::invokeMethod(
            this, [this] { routing.cancelOperation(); }, Qt::QueuedConnection);
        return false;
    }
    if (event.type() != QEvent::KeyPress || &receiver != host.windowHandle()) {
        return false;
    }
    const auto& key = static_cast<const QKeyEvent&>(event);
    switch (WindowManager::keyDestination(static_cast<const QWindow&>(receiver), true)) {
    case KeyDestination::window:
        return false;
    case KeyDestination::nowhere:
        return true;
    case KeyDestination::panel:
        break;
    }
    // Delivered to the focused field as if typed in it: the routing sees it there first.
    QKeyEvent typed(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                    key.nativeModifiers(), key.text(), key.isAutoRepeat(), key.count());
    QCoreApplication::sendEvent(focusWidget() != nullptr ? focusWidget() : this, &typed);
    return true;
}

void KeyPanel::keyPressEvent(QKeyEvent* event) {
    if (KeyPanelRouting::isCancel(keyEventFrom(*event))) {
        routing.cancelOperation();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool KeyPanel::event(QEvent* event) {
    // The offscreen platform may never deliver activation changes, so tests call the hook directly.
    if (event->type() == QEvent::WindowDeactivate) {
        // An X window manager may give a window shown just before or while the panel shows the
        // keyboard only after the panel got it, which no window system that orders activations
        // does: the panel takes the keyboard back rather than ending.
        if (isVisible() && firstActivated_ != nullptr && QApplication::activeWindow() == firstActivated_) {
            activateWindow();
        } else if (onResignKey) {
            onResignKey();
        }
    }
    const bool handled = QWidget::event(event);
    // A compositor that dismisses a popup, on a click elsewhere or with its parent, closes it
    // without any deactivation first; the hook runs once the panel is hidden.
    if (event->type() == QEvent::Hide && onHidden_ && !WindowManager::isRemapping(*this)) {
        onHidden_();
    }
    return handled;
}

} // namespace kestrova::ui
