#include "ui/status/TrayStatusItem.hpp"

#include "ui/panels/SymbolIcons.hpp"

#include <QCursor>
#include <QGuiApplication>

namespace kestrova::ui {

namespace {

constexpr int iconPoints = 18;

/// The title as plain text: an ampersand would otherwise mark a mnemonic.
QString plainTitle(const std::string& title) {
    return QString::fromStdString(title).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

TrayStatusItem::TrayStatusItem() : menu_(std::make_unique<QMenu>()) {
    tray_.setIcon(SymbolIcons::icon("keyboard", iconPoints));
    tray_.setToolTip(QStringLiteral("Kestrova"));
    tray_.setContextMenu(menu_.get());
    // A status item opens its menu on a click of either button; the tray opens it itself only on
    // the right one.
    QObject::connect(&tray_, &QSystemTrayIcon::activated, menu_.get(),
                     [menu = menu_.get()](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger) {
                             menu->popup(QCursor::pos());
                         }
                     });
}

void TrayStatusItem::setVisible(bool visible) {
    visible_ = visible;
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        tray_.setVisible(visible);
    }
}

void TrayStatusItem::setHandlers(std::function<void()> opening,
                                 std::function<void(StatusMenuAction)> chosen) {
    QObject::disconnect(menu_.get(), &QMenu::aboutToShow, nullptr, nullptr);
    QObject::connect(menu_.get(), &QMenu::aboutToShow, menu_.get(), std::move(opening));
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
