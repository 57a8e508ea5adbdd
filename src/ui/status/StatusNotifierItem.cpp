/*
 * Shows an icon on the session bus as a StatusNotifier object and passes the host's clicks to one
 * callback. Going visible claims the bus name, exports the object and then announces the name to
 * the watcher; a watcher that appears later sets off the same announcement through the bus's
 * owner-change signal. Both paths depend on onBus_, so a hidden item is not announced. Icons are
 * turned into pixel data when set, and a host reads the stored list as a property.
 */
#include "ui/status/StatusNotifierItem.hpp"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QtEndian>
#include <atomic>

namespace kestrova::ui {

namespace {

constexpr const char* itemPath = "/StatusNotifierItem";
constexpr const char* watcherPath = "/StatusNotifierWatcher";

/// A name of its own for each item of the process, as the protocol asks.
QString uniqueServiceName() {
    // Raised before use and shared by the whole process: in process 1234 the first item's name
    // ends in -1234-1 and the next in -1234-2. It is atomic so that two threads cannot draw the
    // same number.
    static std::atomic<int> made = 0;
    return QStringLiteral("org.kde.StatusNotifierItem-%1-%2")
        .arg(QCoreApplication::applicationPid())
        .arg(++made);
}

} // namespace

StatusIconPixmap StatusIconPixmap::of(const QImage& image) {
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    StatusIconPixmap pixmap{.width = argb.width(), .height = argb.height(), .pixels = {}};
    // Four bytes a pixel, so a 22 by 22 image takes 1936. The cast comes first so that the product
    // is not worked out in int.
    pixmap.pixels.resize(static_cast<qsizetype>(argb.width()) * argb.height() * 4);
    auto* out = reinterpret_cast<quint32*>(pixmap.pixels.data());
    for (int y = 0; y < argb.height(); ++y) {
        // A pixel is one native 32-bit number here. On a little-endian machine it lies in memory
        // as B, G, R, A, and the swap puts A first, as the protocol wants.
        const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            *out++ = qToBigEndian(line[x]);
        }
    }
    return pixmap;
}

// The order of the fields is the wire format, and the reading operator below must keep to the same
// one.
QDBusArgument& operator<<(QDBusArgument& argument, const StatusIconPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.pixels;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, StatusIconPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.pixels;
    argument.endStructure();
    return argument;
}

bool StatusNotifierItem::hostIsWatching(const QDBusConnection& bus) {
    // A bus that is not connected ends the test before its interface is used, and a failed query
    // yields a default false.
    return bus.isConnected() && bus.interface() != nullptr &&
           bus.interface()->isServiceRegistered(QString::fromLatin1(watcherService)).value();
}

StatusNotifierItem::StatusNotifierItem(QDBusConnection bus, std::function<void(QPoint)> clicked)
    : bus_(std::move(bus)), clicked_(std::move(clicked)), service_(uniqueServiceName()) {
    // The struct and its list each need registering before Qt can send IconPixmap, so this
    // precedes any export of the object.
    qDBusRegisterMetaType<StatusIconPixmap>();
    qDBusRegisterMetaType<QList<StatusIconPixmap>>();
    // A host that starts, or starts again, after the item knows nothing of it until told.
    bus_.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                 SLOT(watcherChanged(QString, QString, QString)));
}

StatusNotifierItem::~StatusNotifierItem() {
    if (onBus_) {
        bus_.unregisterObject(QString::fromLatin1(itemPath));
        bus_.unregisterService(service_);
    }
}

void StatusNotifierItem::setVisible(bool visible) {
    if (visible == onBus_) {
        return;
    }
    // A host drops an item whose name leaves the bus.
    if (!visible) {
        bus_.unregisterObject(QString::fromLatin1(itemPath));
        bus_.unregisterService(service_);
        onBus_ = false;
        return;
    }
    // The watcher is told last, when the name and the object can already be reached; if either
    // step fails, onBus_ stays false and the announcement returns at once.
    onBus_ = bus_.registerService(service_) &&
             bus_.registerObject(QString::fromLatin1(itemPath), this,
                                 QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                     QDBusConnection::ExportAllSignals);
    registerWithWatcher();
}

void StatusNotifierItem::setIcon(const QIcon& icon) {
    pixmaps_.clear();
    for (const int size : {16, 22, 32, 48}) {
        pixmaps_.push_back(StatusIconPixmap::of(icon.pixmap(size, size).toImage()));
    }
    // Sent once the list is complete, as a host answers it by reading IconPixmap again.
    Q_EMIT NewIcon();
}

void StatusNotifierItem::Activate(int x, int y) {
    clicked_(QPoint(x, y));
}

void StatusNotifierItem::SecondaryActivate(int x, int y) {
    clicked_(QPoint(x, y));
}

void StatusNotifierItem::ContextMenu(int x, int y) {
    clicked_(QPoint(x, y));
}

void StatusNotifierItem::Scroll(int, const QString&) {}

void StatusNotifierItem::watcherChanged(const QString& name, const QString&, const QString& owner) {
    // The signal comes for other names too, and an empty new owner means that the name has left
    // the bus.
    if (name == QLatin1String(watcherService) && !owner.isEmpty()) {
        registerWithWatcher();
    }
}

void StatusNotifierItem::registerWithWatcher() {
    if (!onBus_) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(watcherService), QString::fromLatin1(watcherPath),
        QString::fromLatin1(watcherService), QStringLiteral("RegisterStatusNotifierItem"));
    call << service_;
    // The reply is not waited for, so a slow or absent watcher does not hold up the program.
    bus_.call(call, QDBus::NoBlock);
}

} // namespace kestrova::ui
