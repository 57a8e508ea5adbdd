#pragma once

// The status item as a StatusNotifier item on the session bus, for the desktops whose tray is a
// StatusNotifier host (swaybar, the panels of most Wayland desktops). Qt's own item drops the
// position of the click that a host passes with Activate and ContextMenu, and without it a menu
// can open only at the pointer's last place inside one of the program's windows.

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

namespace kestrova::ui {

/// One size of the icon as the protocol sends it: ARGB32 pixels in network byte order.
struct StatusIconPixmap {
    int width = 0;
    int height = 0;
    QByteArray pixels;

    /// `image` as the protocol sends it.
    static StatusIconPixmap of(const QImage& image);
};

QDBusArgument& operator<<(QDBusArgument& argument, const StatusIconPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, StatusIconPixmap& pixmap);

class StatusNotifierItem final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(QList<kestrova::ui::StatusIconPixmap> IconPixmap READ iconPixmap)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)

public:
    /// The bus name hosts are told of through their watcher.
    static constexpr const char* watcherService = "org.kde.StatusNotifierWatcher";

    /// Whether `bus` has a StatusNotifier host's watcher, which the item registers with.
    static bool hostIsWatching(const QDBusConnection& bus);

    /// `clicked` hears a click of either button on the icon, at the place the host gives in screen
    /// coordinates. The item stays off the bus until it is shown.
    StatusNotifierItem(QDBusConnection bus, std::function<void(QPoint)> clicked);
    ~StatusNotifierItem() override;
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    /// The bus name the item is known by while it shows.
    const QString& serviceName() const { return service_; }
    /// Puts the item on the bus, registered with the watcher, or takes it off.
    void setVisible(bool visible);
    /// Sends `icon` at the sizes bars draw it at.
    void setIcon(const QIcon& icon);

    QString category() const { return QStringLiteral("ApplicationStatus"); }
    QString id() const { return QStringLiteral("Kestrova"); }
    QString title() const { return QStringLiteral("Kestrova"); }
    /// A hidden item leaves the bus rather than asking to be passed over.
    QString status() const { return QStringLiteral("Active"); }
    int windowId() const { return 0; }
    QString iconName() const { return {}; }
    QList<StatusIconPixmap> iconPixmap() const { return pixmaps_; }
    /// The host asks for the menu with ContextMenu rather than opening one it was given.
    bool itemIsMenu() const { return false; }
    QDBusObjectPath menu() const { return QDBusObjectPath(QStringLiteral("/NO_DBUSMENU")); }

public Q_SLOTS:
    void Activate(int x, int y);
    void SecondaryActivate(int x, int y);
    void ContextMenu(int x, int y);
    void Scroll(int delta, const QString& orientation);

Q_SIGNALS:
    void NewIcon();

private Q_SLOTS:
    void watcherChanged(const QString& name, const QString& oldOwner, const QString& newOwner);

private:
    void registerWithWatcher();

    QDBusConnection bus_;
    std::function<void(QPoint)> clicked_;
    QString service_;
    QList<StatusIconPixmap> pixmaps_;
    bool onBus_ = false;
};

} // namespace kestrova::ui

Q_DECLARE_METATYPE(kestrova::ui::StatusIconPixmap)
