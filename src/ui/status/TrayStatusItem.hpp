#pragma once

// The status item on the desktop's system tray, with its menu rebuilt just before each opening.
// Where the desktop has no tray the item never shows, but the menu's model runs all the same. A
// StatusNotifier host gets an item of the program's own, which hears where the icon was clicked;
// the item is on the session bus whenever there is one, and registers with a host's watcher
// whenever one appears.

#include "app/status/StatusItemView.hpp"
#include "ui/status/StatusNotifierItem.hpp"

#include <QDBusConnection>
#include <QMenu>
#include <QSystemTrayIcon>
#include <functional>
#include <memory>

namespace kestrova::ui {

class TrayStatusItem final : public StatusItemView {
public:
    /// On `bus`, a StatusNotifier host's watcher, there already or come later, takes the item.
    explicit TrayStatusItem(const QDBusConnection& bus = QDBusConnection::sessionBus());
    TrayStatusItem(const TrayStatusItem&) = delete;
    TrayStatusItem& operator=(const TrayStatusItem&) = delete;

    /// Whether the item is meant to show; it shows only where a tray exists.
    bool isVisible() const override { return visible_; }
    void setVisible(bool visible) override;
    bool looksEnabled() const override { return looksEnabled_; }
    void setLooksEnabled(bool enabled) override;
    void setHandlers(std::function<void()> opening, std::function<void(StatusMenuAction)> chosen) override;
    void setItems(const std::vector<StatusMenuItem>& items) override;
    bool isOptionHeld() const override;

    QMenu& menu() { return *menu_; }
    QSystemTrayIcon& tray() { return tray_; }
    /// The item a StatusNotifier host shows; none without a session bus.
    StatusNotifierItem* notifierItem() { return notifier_.get(); }

    /// Where a menu of `size` opened from the icon at `icon` goes on `screen` (its whole geometry):
    /// below the icon, or above it where the screen has no room below (a bar at the bottom); from
    /// the icon's left, or to its right edge where the screen has no room right of it; kept inside
    /// the screen.
    static QPoint menuOrigin(const QRect& icon, const QSize& size, const QRect& screen);

private:
    /// Opens the menu from the icon at `icon`, on its screen; at the pointer where none is known.
    void openMenuAt(const QRect& icon);

    QDBusConnection bus_;
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon tray_;
    std::unique_ptr<StatusNotifierItem> notifier_;
    bool visible_ = false;
    bool looksEnabled_ = true;
    std::function<void()> opening_;
    std::function<void(StatusMenuAction)> chosen_;
    /// The menu opening now was rebuilt already.
    bool rebuilt_ = false;
};

} // namespace kestrova::ui
