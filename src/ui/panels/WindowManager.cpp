#include "ui/panels/WindowManager.hpp"

#include "app/panels/KeyboardClaim.hpp"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <xcb/xcb.h>

namespace kestrova::ui::WindowManager {

namespace {

template <typename Reply> using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    const Owned<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

/// Adds the skip states to the window's `_NET_WM_STATE` while it is still unmapped, which is when
/// a window manager reads them; Qt keeps the states it does not know when it maps the window.
void markOffTaskBar(QWidget& window) {
    // The offscreen platform answers for X11 too, without a connection.
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return;
    }
    const auto id = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
    std::vector<xcb_atom_t> states;
    const Owned<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024),
                               nullptr),
        &std::free);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        states.assign(held, held + xcb_get_property_value_length(reply.get()) / sizeof(xcb_atom_t));
    }
    for (const char* name : {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"}) {
        if (const xcb_atom_t skip = atom(connection, name); std::ranges::find(states, skip) == states.end()) {
            states.push_back(skip);
        }
    }
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<std::uint32_t>(states.size()), states.data());
}

/// The name of the X window manager, as it gives it on the window its root window names.
std::string windowManagerName(xcb_connection_t* connection, xcb_window_t root) {
    const auto property = [connection](xcb_window_t window, xcb_atom_t name, xcb_atom_t type) {
        return Owned<xcb_get_property_reply_t>(
            xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, name, type, 0, 256),
                                   nullptr),
            &std::free);
    };
    const auto check = property(root, atom(connection, "_NET_SUPPORTING_WM_CHECK"), XCB_ATOM_WINDOW);
    if (!check || check->format != 32 || xcb_get_property_value_length(check.get()) < 4) {
        return {};
    }
    const auto manager = *static_cast<const xcb_window_t*>(xcb_get_property_value(check.get()));
    const auto name = property(manager, atom(connection, "_NET_WM_NAME"), atom(connection, "UTF8_STRING"));
    if (!name || name->format != 8) {
        return {};
    }
    return {static_cast<const char*>(xcb_get_property_value(name.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(name.get()))};
}

/// What the session and the X server say of the window manager.
WindowSystemFacts xFacts(const std::string& platform) {
    WindowSystemFacts facts{.platformName = platform,
                            .waylandDisplayNamed = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")};
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return facts;
    }
    facts.serverAsked = true;
    constexpr std::string_view extension = "XWAYLAND";
    const Owned<xcb_query_extension_reply_t> reply(
        xcb_query_extension_reply(
            connection,
            xcb_query_extension(connection, static_cast<std::uint16_t>(extension.size()), extension.data()),
            nullptr),
        &std::free);
    facts.xwaylandExtension = reply && reply->present != 0;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (screen != nullptr) {
        facts.windowManagerName = windowManagerName(connection, screen->root);
    }
    return facts;
}

/// The facts of the X server the program runs on, asked once.
const WindowSystemFacts& xServerFacts() {
    static const WindowSystemFacts facts = xFacts("xcb");
    return facts;
}

QPointer<QWidget>& mailWindow() {
    static QPointer<QWidget> mail;
    return mail;
}

/// The window that had the keyboard last: the one the key that opens a panel was pressed in.
QPointer<QWidget>& lastKeyWindow() {
    static QPointer<QWidget> last;
    return last;
}

QWidget* widgetOf(const QWindow* window) {
    const QList<QWidget*> windows = QApplication::topLevelWidgets();
    const auto found = std::ranges::find_if(windows, [window](const QWidget* widget) {
        return window != nullptr && widget->windowHandle() == window;
    });
    return found == windows.end() ? nullptr : *found;
}

KeyboardClaim& claim() {
    static KeyboardClaim held;
    return held;
}

/// Tells the claim on the keyboard what the person does in the program's windows and how its
/// grabbing popups end, and drops the keys it says are meant for another program.
class ClaimWatch final : public QObject {
protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (receiver->isWindowType() && isInput(type)) {
            noteOwnInput();
            if (type == QEvent::MouseButtonPress) {
                claim().pressedInOwnWindow();
            }
            if (type == QEvent::KeyPress &&
                keyDestination(*static_cast<QWindow*>(receiver), false) == KeyDestination::nowhere) {
                return true;
            }
        } else if (type == QEvent::Hide && receiver->isWidgetType()) {
            if (const auto* widget = static_cast<const QWidget*>(receiver);
                widget->isWindow() && widget->windowType() == Qt::Popup) {
                claim().grabbingPopupEnded(inOwnInput_);
            }
        }
        return false;
    }

private:
    static bool isInput(QEvent::Type type) {
        return type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::MouseButtonPress ||
               type == QEvent::MouseButtonRelease;
    }

    /// What a key or a click does (a pick, Escape, a click beside a popup) it does in the same
    /// turn; a compositor's dismissal comes on a turn of its own.
    void noteOwnInput() {
        if (!std::exchange(inOwnInput_, true)) {
            QTimer::singleShot(0, this, [this] { inOwnInput_ = false; });
        }
    }

    bool inOwnInput_ = false;
};

/// The program's shown window the X server gives the keyboard to; none on other platforms.
QWindow* xKeyboardWindow() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return nullptr;
    }
    const Owned<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr), &std::free);
    if (!reply) {
        return nullptr;
    }
    const QWindowList windows = QGuiApplication::topLevelWindows();
    const auto found = std::ranges::find_if(windows, [&reply](const QWindow* window) {
        return window->isVisible() && window->handle() != nullptr &&
               static_cast<xcb_window_t>(window->winId()) == reply->focus;
    });
    return found == windows.end() ? nullptr : *found;
}

/// A panel shown and hidden again before the window manager acted on its activation can be given
/// the keyboard once hidden: Qt then sends every key to it, where none is seen, while the X server
/// has given the keyboard back to the window the panel was over. That window is activated again.
void keepKeyboardOffHiddenWindow(QWindow* focus) {
    if (focus == nullptr || focus->isVisible()) {
        return;
    }
    QTimer::singleShot(0, qGuiApp, [] {
        const QWindow* now = QGuiApplication::focusWindow();
        if (now == nullptr || now->isVisible()) {
            return;
        }
        if (QWindow* held = xKeyboardWindow()) {
            held->requestActivate();
        }
    });
}

void followKeyWindow() {
    static bool following = false;
    if (std::exchange(following, true)) {
        return;
    }
    QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, qGuiApp, [](QWindow* focus) {
        if (QWidget* widget = widgetOf(focus)) {
            lastKeyWindow() = widget;
            claim().keyboardEntered();
        }
        keepKeyboardOffHiddenWindow(focus);
    });
    // Elsewhere a key reaches only the window that has the keyboard.
    if (windowSystem() == WindowSystem::wayland) {
        qApp->installEventFilter(new ClaimWatch);
    }
}

class PanelShow;

PanelShow* panelShowOf(const QWidget* window);

/// Makes its window its role's surface each time it is about to show: a window manager forgets a
/// window's states once it is hidden, and the window it floats over may be made anew since the
/// last showing. Tied to a window, it hides with that window, as a compositor would dismiss it.
class PanelShow final : public QObject {
public:
    PanelShow(QWidget& panel, PanelRole role) : QObject(&panel), role_(role) {}

    QWidget* host() const { return host_; }
    bool keysThroughHost() const { return PanelSurfaces::surfaceFor(role_, windowSystem()).keysThroughHost; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto& panel = static_cast<QWidget&>(*parent());
        // Sent before the window is mapped, which is when its parent and states are read.
        if (event->type() == QEvent::Show && watched == &panel) {
            if (PanelSurfaces::surfaceFor(role_, windowSystem()).tiedToWindow) {
                tie(panel);
            } else {
                markOffTaskBar(panel);
            }
        } else if (event->type() == QEvent::Hide && watched == host_ && watched != &panel &&
                   panel.isVisible()) {
            panel.hide();
        }
        return false;
    }

private:
    /// Makes `panel` a popup of the window it belongs to. Without it Qt takes the window last typed
    /// in for the parent, or, with none, makes the panel a toplevel that the compositor tiles.
    void tie(QWidget& panel) {
        // The panel itself, when it had the keyboard last, stands for the window it was tied to.
        QWidget* key = lastKeyWindow();
        const PanelShow* keyPanel = key != nullptr ? panelShowOf(key) : nullptr;
        QWidget* keyPanelsHost = keyPanel != nullptr ? keyPanel->host() : nullptr;
        const HostFacts facts{.keyWindow = keyPanel != nullptr ? HostWindowKind::panel : kindOf(key),
                              .keyPanelsHost = kindOf(keyPanelsHost),
                              .mailWindow = kindOf(mailWindow())};
        QWidget* host = nullptr;
        switch (PanelHosts::hostFor(role_, facts)) {
        case PanelHost::keyWindow:
            host = key;
            break;
        case PanelHost::keyPanelsHost:
            host = keyPanelsHost;
            break;
        case PanelHost::mailWindow:
            host = mailWindow();
            break;
        case PanelHost::none:
            break;
        }
        if (host_ != host) {
            if (host_ != nullptr) {
                host_->removeEventFilter(this);
            }
            host_ = host;
            if (host_ != nullptr) {
                host_->installEventFilter(this);
            }
        }
        if (host_ != nullptr && host_->windowHandle() != nullptr && panel.windowHandle() != nullptr) {
            panel.windowHandle()->setTransientParent(host_->windowHandle());
        }
    }

    static HostWindowKind kindOf(const QWidget* window) {
        return window != nullptr && window->isVisible() ? HostWindowKind::window : HostWindowKind::gone;
    }

    PanelRole role_;
    QPointer<QWidget> host_;
};

PanelShow* panelShowOf(const QWidget* window) {
    // Not `findChild`: the filter has no meta-object of its own to be told apart by.
    for (QObject* child : window->children()) {
        if (auto* show = dynamic_cast<PanelShow*>(child)) {
            return show;
        }
    }
    return nullptr;
}

/// Brings a window forward once Mail's window, shown but not yet drawn, has drawn its first frame
/// and so mapped: mapped after it, Mail's window would take the keyboard.
class AfterMailMaps final : public QObject {
public:
    AfterMailMaps(QWindow& mail, QWidget& window) : QObject(&mail), window_(&window) {
        mail.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // Queued, so that it maps after Mail's window commits the frame this exposure draws.
            QMetaObject::invokeMethod(
                watched,
                [window = window_] {
                    if (window != nullptr) {
                        present(*window);
                    }
                },
                Qt::QueuedConnection);
            deleteLater();
        }
        return false;
    }

private:
    QPointer<QWidget> window_;
};

/// Fixes a window that may be resized at the size it has, which tiling compositors take for a
/// window that floats.
void stateSize(QWidget& window) {
    if (window.minimumSize() != window.maximumSize()) {
        window.setFixedSize(window.size().expandedTo(window.minimumSize()));
    }
}

} // namespace

WindowSystem windowSystem() {
    const std::string platform = QGuiApplication::platformName().toStdString();
    if (platform != "xcb") {
        return PanelSurfaces::windowSystemNamed(platform);
    }
    // The X server and its window manager stay the same while the program runs.
    static const WindowSystem onX = PanelSurfaces::windowSystemOf(xServerFacts());
    return onX;
}

std::optional<std::string> windowSystemChoice() {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        return std::nullopt;
    }
    return PanelSurfaces::choiceLine(xServerFacts());
}

void present(QWidget& window) {
    if (windowSystem() != WindowSystem::stacking) {
        stateSize(window);
        // A compositor may answer a shown window's activation by only marking it urgent (sway
        // does so by default), yet gives the keyboard to a window that maps. The activation below
        // still asks with the token a launcher gave, for compositors that want one.
        const QWidget* mail = mailWindow();
        const bool mailMapping = mail != nullptr && mail != &window && mail->isVisible() &&
                                 mail->windowHandle() != nullptr && !mail->windowHandle()->isExposed();
        if (mailMapping || (window.isVisible() && !window.isActiveWindow())) {
            window.hide();
        }
        if (mailMapping) {
            new AfterMailMaps(*mail->windowHandle(), window);
            return;
        }
    }
    // A minimised window stays so through show() and raise().
    window.setWindowState(window.windowState() & ~Qt::WindowMinimized);
    window.show();
    window.raise();
    window.activateWindow();
}

void setMailWindow(QWidget& mail) {
    mailWindow() = &mail;
    followKeyWindow();
}

Qt::WindowFlags panelFlags(PanelRole role, Qt::WindowFlags flags) {
    const Qt::WindowFlags hints = flags & ~Qt::WindowType_Mask;
    switch (PanelSurfaces::surfaceFor(role, windowSystem()).kind) {
    case SurfaceKind::window:
        break;
    case SurfaceKind::popup:
        return hints | Qt::ToolTip;
    }
    return flags;
}

void floatOverMail(QWidget& panel, PanelRole role) {
    panel.installEventFilter(new PanelShow(panel, role));
}

QWidget* keysHost(const QWidget& panel) {
    const PanelShow* show = panelShowOf(&panel);
    return show != nullptr && show->keysThroughHost() ? show->host() : nullptr;
}

KeyDestination keyDestination(const QWindow& window, bool panelTakesItsKeys) {
    return claim().destination({.windowHoldsKeyboard = QGuiApplication::focusWindow() == &window,
                                .panelTakesWindowsKeys = panelTakesItsKeys});
}

namespace {

QPointer<QWidget>& remapping() {
    static QPointer<QWidget> panel;
    return panel;
}

} // namespace

void place(QWidget& panel, const QRect& geometry) {
    if (geometry == panel.geometry()) {
        return;
    }
    const bool remap = panel.isVisible() && panel.windowType() == Qt::ToolTip &&
                       geometry.topLeft() != panel.pos() && windowSystem() == WindowSystem::wayland;
    if (remap) {
        remapping() = &panel;
        panel.hide();
    }
    panel.setGeometry(geometry);
    if (remap) {
        panel.show();
        remapping() = nullptr;
    }
}

bool isRemapping(const QWidget& panel) {
    return remapping() == &panel;
}

bool takesKeyboardAsItShows(const QWidget& window) {
    return !window.testAttribute(Qt::WA_ShowWithoutActivating) && window.windowType() != Qt::ToolTip &&
           window.windowType() != Qt::Popup;
}

} // namespace kestrova::ui::WindowManager
