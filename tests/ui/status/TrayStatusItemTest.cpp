/*
 * Checks a tray item's menu, placement, icon and presence on D-Bus. When the menu is about to
 * open, the first handler supplies its entries through setItems, and triggering an entry reports
 * its action to the second handler. The earlier tests drive the item directly with Qt signals and
 * calls. The last two start a dbus-daemon and play the bar's side over a second connection,
 * skipping where the daemon cannot run. There, item and host share one thread, so waits for the
 * item keep the event loop running.
 */
#include "ui/status/TrayStatusItem.hpp"

#include <QAction>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

using ::testing::ElementsAre;

/// The menu's lines: "---", or the text with "✓" when checked, its shortcut and "(off)".
std::vector<std::string> lines(QMenu& menu) {
    std::vector<std::string> shown;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            shown.push_back("---");
            continue;
        }
        // The text is taken raw, so an ampersand escaped for Qt stays doubled in the result.
        std::string line = (action->isChecked() ? "✓ " : "") + action->text().toStdString();
        if (!action->shortcut().isEmpty()) {
            // With no argument, toString gives the portable form, so the expected "Ctrl+Q" does
            // not depend on the locale.
            line += " " + action->shortcut().toString().toStdString();
        }
        shown.push_back(action->isEnabled() ? line : line + " (off)");
    }
    return shown;
}

TEST(TrayStatusItem, RebuildsItsMenuJustBeforeItOpensAndReportsTheChoice) {
    TrayStatusItem item;
    int openings = 0;
    std::vector<StatusMenuAction> chosen;
    item.setHandlers(
        [&] {
            ++openings;
            StatusMenuItem enabled = StatusMenuItem::choice("Enabled", StatusMenuAction::toggleEnabled);
            // The counter has already gone up, so the entry is checked at the first opening (1 ==
            // 1) and unchecked at the second (2 == 1 is false). That difference shows whether the
            // menu was really refilled.
            enabled.checked = openings == 1;
            StatusMenuItem quit = StatusMenuItem::choice("Quit Kestrova", StatusMenuAction::quit);
            quit.key = "q";
            item.setItems(
                {StatusMenuItem::line("Context: Drafts & Sent"), StatusMenuItem::separator(), enabled, quit});
        },
        [&](StatusMenuAction action) { chosen.push_back(action); });
    EXPECT_TRUE(item.menu().actions().isEmpty()) << "empty until it first opens";

    // Emitting the signal by hand fills the menu without putting a window on screen.
    Q_EMIT item.menu().aboutToShow();
    // Qt takes a single "&" in an action's text as a mnemonic mark, so the title's ampersand has
    // to arrive doubled to be drawn as one. The plain line must be disabled, and the key "q" must
    // turn into Ctrl+Q.
    EXPECT_THAT(lines(item.menu()),
                ElementsAre("Context: Drafts && Sent (off)", "---", "✓ Enabled", "Quit Kestrova Ctrl+Q"));
    // The separator is an action too, so the two choices sit at indices 2 and 3.
    item.menu().actions()[2]->trigger();
    item.menu().actions()[3]->trigger();
    EXPECT_THAT(chosen, ElementsAre(StatusMenuAction::toggleEnabled, StatusMenuAction::quit));

    Q_EMIT item.menu().aboutToShow();
    EXPECT_EQ(lines(item.menu())[2], "Enabled") << "each opening shows the state anew";
    EXPECT_EQ(openings, 2);
}

TEST(TrayStatusItem, ALeftClickOpensTheMenuAsARightClickDoes) {
    TrayStatusItem item;
    int openings = 0;
    item.setHandlers(
        [&] {
            ++openings;
            item.setItems({StatusMenuItem::choice("Settings…", StatusMenuAction::showSettings)});
        },
        [](StatusMenuAction) {});

    Q_EMIT item.tray().activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(item.menu().isVisible());
    // Exactly one opening: the click must not fill the menu a second time on its way to showing
    // it.
    EXPECT_EQ(openings, 1);
    EXPECT_THAT(lines(item.menu()), ElementsAre("Settings…"));
    item.menu().hide();
}

TEST(TrayStatusItem, OpensTheMenuAtTheIconBelowOrAboveItsBarAndInsideTheScreen) {
    const QRect screen(0, 0, 1280, 800);
    const QSize menu(200, 150);
    // Expected origins for a 200 by 150 menu on a 1280 by 800 screen. Under a top bar, y is 0 + 24
    // = 24. At the bottom, 776 + 24 + 150 passes 800, so the menu goes above: 776 - 150 = 626. At
    // the right, 1260 + 200 passes 1280, so the right edges line up: 1260 + 20 - 200 = 1080, and
    // for the click 1250 + 1 - 200 = 1051. An icon left of the screen has x raised to 0.
    static const struct {
        const char* name;
        QRect icon;
        QPoint origin;
    } cases[] = {
        {"a bar at the top", {900, 0, 24, 24}, {900, 24}},
        {"a bar at the bottom", {900, 776, 24, 24}, {900, 626}},
        {"the last icon at the right", {1260, 0, 20, 24}, {1080, 24}},
        // A bar passes the click's place: the menu ends there, not at the screen's edge.
        {"a click near the right edge", {1250, 10, 1, 1}, {1051, 11}},
        {"on a second screen to the left", {-1000, 0, 24, 24}, {0, 24}},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(TrayStatusItem::menuOrigin(test.icon, menu, screen), test.origin) << test.name;
    }
}

/// The icon as a tray of `pixels` draws it.
QImage drawn(const QIcon& icon, int pixels) {
    // QImage's comparison also looks at the format, so both icons are brought to the same one
    // before they are compared.
    return icon.pixmap(pixels, pixels).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(TrayStatusItem, ItsIconReadsOnLightAndDarkBarsAndLooksApartWhileKestrovaIsOff) {
    TrayStatusItem item;
    const QImage enabled = drawn(item.tray().icon(), 22);
    item.setLooksEnabled(false);
    EXPECT_FALSE(item.looksEnabled());
    const QImage disabled = drawn(item.tray().icon(), 22);
    EXPECT_NE(enabled, disabled);
    for (const QImage& image : {enabled, disabled}) {
        bool dark = false;
        bool light = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                // Only fully opaque pixels count, because the bar's colour shows through the
                // others. Each icon needs at least one pixel darker than 0.55 and one lighter than
                // 0.9; lightness in between helps on neither kind of bar.
                if (pixel.alpha() == 255) {
                    dark = dark || pixel.lightnessF() < 0.55;
                    light = light || pixel.lightnessF() > 0.9;
                }
            }
        }
        EXPECT_TRUE(dark) << "nothing stands off a light bar";
        EXPECT_TRUE(light) << "nothing stands off a dark bar";
    }
}

TEST(TrayStatusItem, KeepsTheWantedVisibilityWithoutATray) {
    TrayStatusItem item;
    item.setVisible(true);
    // The answer must follow the last request. The Qt tray icon itself is checked only after
    // hiding, when it must be hidden as well.
    EXPECT_TRUE(item.isVisible());
    item.setVisible(false);
    EXPECT_FALSE(item.isVisible());
    EXPECT_FALSE(item.tray().isVisible());
}

/// A session bus of the test's own, with a StatusNotifier host's watcher on it when asked.
class PrivateBus {
public:
    PrivateBus() {
        // With --nofork the daemon stays the process that QProcess started, so kill() reaches it.
        // It prints its address on standard output; if it fails to start or prints nothing within
        // 30 seconds, the address stays empty and isRunning() is false.
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address")});
        if (daemon_.waitForStarted() && daemon_.waitForReadyRead(30'000)) {
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
        }
    }
    ~PrivateBus() {
        // QtDBus keeps connections by name for the whole process, and every PrivateBus numbers its
        // names from 0 again. A name left behind would give the next bus the old connection.
        for (const QString& name : names_) {
            QDBusConnection::disconnectFromBus(name);
        }
        daemon_.kill();
        daemon_.waitForFinished();
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    /// A connection of its own, as another process has.
    QDBusConnection connect() {
        // The list's size before the push makes the name, so the first is "tray-test-0" and no two
        // on this bus are alike.
        names_.push_back(QStringLiteral("tray-test-%1").arg(names_.size()));
        return QDBusConnection::connectToBus(address_, names_.back());
    }

private:
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

TEST(TrayStatusItem, OpensTheMenuWhereAStatusNotifierHostSaysTheIconWasClicked) {
    PrivateBus bus;
    if (!bus.isRunning()) {
        GTEST_SKIP() << "dbus-daemon cannot run here";
    }
    QDBusConnection host = bus.connect();
    // The watcher's name is taken before the item is built, so the item finds a host from the
    // start.
    ASSERT_TRUE(host.registerService(QString::fromLatin1(StatusNotifierItem::watcherService)));
    TrayStatusItem item(bus.connect());
    ASSERT_NE(item.notifierItem(), nullptr);
    item.setHandlers(
        [&] { item.setItems({StatusMenuItem::choice("Settings…", StatusMenuAction::showSettings)}); },
        [](StatusMenuAction) {});
    const QString service = item.notifierItem()->serviceName();
    // This blocking question is safe on this thread because the daemon, a separate process,
    // answers it.
    EXPECT_FALSE(host.interface()->isServiceRegistered(service).value()) << "on the bus before it shows";
    item.setVisible(true);
    ASSERT_TRUE(host.interface()->isServiceRegistered(service).value());

    // The bar draws the icon from its pixels, at the size it needs.
    QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("IconPixmap");
    QDBusPendingCall pixmaps = host.asyncCall(get);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pixmaps.isFinished(); }, 30'000));
    ASSERT_FALSE(pixmaps.isError()) << pixmaps.error().message().toStdString();
    // Get wraps the property in a variant, so that is opened first; the array inside arrives as a
    // QDBusArgument still to be read.
    const QDBusArgument sent =
        pixmaps.reply().arguments().at(0).value<QDBusVariant>().variant().value<QDBusArgument>();
    // The signature is read before extraction, which moves the argument's position: an array of
    // structures, each with two integers and a byte array.
    EXPECT_EQ(sent.currentSignature(), QStringLiteral("a(iiay)"));
    QList<StatusIconPixmap> sizes;
    sent >> sizes;
    ASSERT_FALSE(sizes.isEmpty());
    EXPECT_EQ(sizes[1].width, 22);
    // Four bytes a pixel make 1936 for 22 by 22.
    EXPECT_EQ(sizes[1].pixels.size(), 22 * 22 * 4);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    static const struct {
        const char* method;
        QPoint clicked;
    } cases[] = {
        {"Activate", {300, 10}},
        {"ContextMenu", {300, 10}},
        // A bar at the bottom: the menu opens above the click.
        {"ContextMenu", {200, 595}},
    };
    for (const auto& [method, clicked] : cases) {
        SCOPED_TRACE(method);
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                           QStringLiteral("org.kde.StatusNotifierItem"),
                                                           QString::fromLatin1(method));
        call << clicked.x() << clicked.y();
        // The item answers on this thread, so the call must not block it.
        host.asyncCall(call);
        ASSERT_TRUE(QTest::qWaitFor([&] { return item.menu().isVisible(); }, 30'000));
        // A host passes only a point, so the click stands in as a 1 by 1 icon, and the menu's
        // actual size is used.
        EXPECT_EQ(item.menu().pos(),
                  TrayStatusItem::menuOrigin(QRect(clicked, QSize(1, 1)), item.menu().size(), screen));
        // A menu left open would satisfy the next case's wait at once, before its call had
        // arrived.
        item.menu().hide();
    }

    item.setVisible(false);
    EXPECT_FALSE(host.interface()->isServiceRegistered(service).value()) << "a hidden item stays on the bus";
}

/// A StatusNotifier host's watcher: notes the items that register with it.
class RecordingWatcher final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        // Only the member name is matched, and the argument check protects front() below.
        // Returning false tells QtDBus that the message was not handled here.
        if (message.member() != QLatin1String("RegisterStatusNotifierItem") ||
            message.arguments().isEmpty()) {
            return false;
        }
        registered.push_back(message.arguments().front().toString());
        return true;
    }

    QStringList registered;
};

TEST(TrayStatusItem, ABarStartedAfterTheProgramStillGetsItsItem) {
    PrivateBus bus;
    if (!bus.isRunning()) {
        GTEST_SKIP() << "dbus-daemon cannot run here";
    }
    TrayStatusItem item(bus.connect());
    ASSERT_NE(item.notifierItem(), nullptr);
    item.setVisible(true);

    QDBusConnection host = bus.connect();
    RecordingWatcher watcher;
    // The object goes up before the name: the item may call as soon as it sees the name appear,
    // and must find something at that path.
    ASSERT_TRUE(host.registerVirtualObject(QStringLiteral("/StatusNotifierWatcher"), &watcher));
    ASSERT_TRUE(host.registerService(QString::fromLatin1(StatusNotifierItem::watcherService)));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return watcher.registered.contains(item.notifierItem()->serviceName()); }, 30'000));
    // The connection holds a plain pointer to the watcher, a local that is destroyed before the
    // host and the bus, so it is taken off while it still exists.
    host.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
}

} // namespace
} // namespace kestrova::ui
