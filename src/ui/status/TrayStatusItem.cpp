#include "ui/status/TrayStatusItem.hpp"

#include "ui/status/StatusIcon.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <utility>

namespace kestrova::ui {

namespace {

/// The title as plain text: an ampersand would otherwise mark a mnemonic.
QString plainTitle(const std::string& title) {
    return QString::fromStdString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

/// The window a menu opened from the tray is a popup of on Wayland, where a popup without one (or
/// with one since closed) becomes a window of its own that a tiling compositor tiles beside Mail:
/// the one with the keyboard, else a shown window of the program's.
QWindow* menuParent() {
    const auto isPlainWindow = [](const QWindow* window) {
        const Qt::WindowType type = window->type();
        return window->isVisible() && (type == Qt::Window || type == Qt::Dialog);
    };
    if (QWindow* focused = QGuiApplication::focusWindow(); focused != nullptr && isPlainWindow(focused)) {
        return focused;
    }
    const QWindowList windows = QGuiApplication::topLevelWindows();
    const auto shown = std::find_if(windows.begin(), windows.end(), isPlainWindow);
    return shown != windows.end() ? *shown : nullptr;
}

} // namespace

TrayStatusItem::TrayStatusItem(const QDBusConnection& bus) : bus_(bus), menu_(std::make_unique<QMenu>()) {
    tray_.setIcon(StatusIcon::icon(looksEnabled_));
    tray_.setToolTip(QStringLiteral("Kestrova"));
    tray_.setContextMenu(menu_.get());
    // A bar may start after the program: the item waits on the bus for its watcher.
    if (bus.isConnected()) {
        // The host gives the click's place, in screen coordinates, for either button.
        notifier_ = std::make_unique<StatusNotifierItem>(
            bus, [this](QPoint clicked) { openMenuAt(QRect(clicked, QSize(1, 1))); });
        notifier_->setIcon(StatusIcon::icon(looksEnabled_));
    }
    // A status item opens its menu on a click of either button; the tray opens it itself only on
    // the right one.
    QObject::connect(&tray_, &QSystemTrayIcon::activated, menu_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger) {
                             openMenuAt(tray_.geometry());
                         }
                     });
}

void TrayStatusItem::openMenuAt(const QRect& icon) {
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        menu_->winId();
        menu_->windowHandle()->setTransientParent(menuParent());
    }
    const QScreen* screen = icon.isValid() ? QGuiApplication::screenAt(icon.center()) : nullptr;
    if (screen == nullptr) {
        menu_->popup(QCursor::pos());
        return;
    }
    // Rebuilt before it opens, so that it opens where its size fits: a compositor keeps a popup
    // where it first showed it.
    if (opening_) {
        opening_();
    }
    const bool wasRebuilt = std::exchange(rebuilt_, true);
    menu_->popup(menuOrigin(icon, menu_->sizeHint(), screen->geometry()));
    rebuilt_ = wasRebuilt;
}

QPoint TrayStatusItem::menuOrigin(const QRect& icon, const QSize& size, const QRect& screen) {
    const bool roomBelow = icon.bottom() + size.height() <= screen.bottom();
    const int y = roomBelow ? icon.bottom() + 1 : icon.top() - size.height();
    // Where the screen has no room right of the icon, the menu ends at it: a compositor that
    // places the menu a few points off (a window's border) then has no edge to flip it from.
    const bool roomRight = icon.left() + size.width() <= screen.right() + 1;
    const int x = roomRight ? icon.left() : icon.right() + 1 - size.width();
    return {std::max(screen.left(), std::min(x, screen.right() + 1 - size.width())),
            std::max(screen.top(), y)};
}

void TrayStatusItem::setLooksEnabled(bool enabled) {
    looksEnabled_ = enabled;
    tray_.setIcon(StatusIcon::icon(enabled));
    if (notifier_) {
        notifier_->setIcon(StatusIcon::icon(enabled));
    }
}

void TrayStatusItem::setVisible(bool visible) {
    visible_ = visible;
    if (notifier_) {
        notifier_->setVisible(visible);
    }
    // Where a host watches, Qt's own icon would be a second one beside the item.
    if (!visible || (QSystemTrayIcon::isSystemTrayAvailable() && !StatusNotifierItem::hostIsWatching(bus_))) {
        tray_.setVisible(visible);
    }
}

void TrayStatusItem::setHandlers(std::function<void()> opening,
                                 std::function<void(StatusMenuAction)> chosen) {
    QObject::disconnect(menu_.get(), &QMenu::aboutToShow, nullptr, nullptr);
    opening_ = std::move(opening);
    QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), [this] {
        if (!rebuilt_ && opening_) {
            opening_();
        }
    });
    chosen_ = std::move(chosen);
}

void TrayStatusItem::setItems(const std::vector<StatusMenuItem>& items) {
    menu_->clear();
    for (const StatusMenuItem& item : items) {
        if (item.isSeparator) {
            menu_->addSeparator();
            continue;
        }
        QAction* action = menu_->addAction(plainTitle(item.title));
        action->setEnabled(item.enabled);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        if (!item.key.empty()) {
            action->setShortcut(QKeySequence(QStringLiteral("Ctrl+") + QString::fromStdString(item.key)));
        }
        if (item.action) {
            QObject::connect(action, &QAction::triggered, menu_.get(), [this, chosen = *item.action] {
                if (chosen_) {
                    chosen_(chosen);
                }
            });
        }
    }
}

bool TrayStatusItem::isOptionHeld() const {
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

} // namespace kestrova::ui
