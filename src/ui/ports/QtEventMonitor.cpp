/*
 * Watches key and mouse presses through event filters on the application object. A press is
 * considered only where a window receives it, then sorted by whether that window belongs to
 * another application. Local filters take the program's own windows and may swallow the press;
 * global filters only observe mouse presses on the others, whose key-downs come through a separate
 * callback. Each filter lives until its subscription is cancelled.
 */
#include "ui/ports/QtEventMonitor.hpp"

#include "ui/ports/ScreenCoordinates.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace kestrova::ui {

namespace {

// Other buttons, such as the middle one, and other event types give nothing, so both filters let
// them pass unreported.
std::optional<MonitoredEventKind> kindOf(const QEvent& event) {
    if (event.type() == QEvent::KeyPress) {
        return MonitoredEventKind::keyDown;
    }
    if (event.type() == QEvent::MouseButtonPress) {
        switch (static_cast<const QMouseEvent&>(event).button()) {
        case Qt::LeftButton:
            return MonitoredEventKind::leftMouseDown;
        case Qt::RightButton:
            return MonitoredEventKind::rightMouseDown;
        default:
            return std::nullopt;
        }
    }
    return std::nullopt;
}

std::optional<platform::AXPoint> locationOf(const QEvent& event) {
    if (event.type() != QEvent::MouseButtonPress) {
        return std::nullopt;
    }
    const QPoint global = static_cast<const QMouseEvent&>(event).globalPosition().toPoint();
    // The size of zero keeps the converted rectangle's origin on the point itself, whichever
    // corner the other coordinate system counts from.
    return ScreenCoordinates::current().fromQt(QRect(global, QSize(0, 0))).origin;
}

using OtherApplications = QtEventMonitor::OtherApplications;

// The filter meets a `QWindow` while the test wants a widget, so the two are matched through the
// top-level widgets. A window that backs none of them counts as the program's own, as do all
// windows when there is no test.
bool ofOtherApplications(const OtherApplications& others, const QObject& window) {
    if (!others.ownsWindow) {
        return false;
    }
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        // The handle is null for a widget that has no native window yet, which never equals the
        // address of a real receiver.
        if (static_cast<const QObject*>(widget->windowHandle()) == &window) {
            return others.ownsWindow(*widget);
        }
    }
    return false;
}

/// A key or mouse press as its window sees it, before its widgets: each press is seen once there.
struct WindowPress {
    MonitoredEventKind kind;
    bool ofOtherApplication = false;
};

std::optional<WindowPress> windowPress(const OtherApplications& others, const QObject& receiver,
                                       const QEvent& event) {
    // A click on a button in a dialog passes an application filter for the dialog's window and
    // again for the button; only the first has a window type, so the click is reported once.
    if (!receiver.isWindowType()) {
        return std::nullopt;
    }
    const std::optional<MonitoredEventKind> kind = kindOf(event);
    if (!kind) {
        return std::nullopt;
    }
    return WindowPress{*kind, ofOtherApplications(others, receiver)};
}

class LocalFilter final : public QObject {
public:
    LocalFilter(OtherApplications others, std::shared_ptr<platform::Clock> clock,
                EventMonitor::LocalHandler handler)
        : others_(std::move(others)), clock_(std::move(clock)), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const std::optional<WindowPress> press = windowPress(others_, *receiver, *event);
        // The handler returns whether the press may go on: false from it makes the filter return
        // true, and Qt delivers the event no further. The earlier conditions short-circuit, so the
        // handler is not called for presses on other applications' windows.
        return press && !press->ofOtherApplication &&
               !handler_({press->kind, clock_->uptime(), locationOf(*event)});
    }

private:
    OtherApplications others_;
    std::shared_ptr<platform::Clock> clock_;
    EventMonitor::LocalHandler handler_;
};

/// The mouse presses on other applications' windows. Their keys come through `watchKeyDowns`
/// instead, once past the event taps, which may swallow them.
class GlobalFilter final : public QObject {
public:
    GlobalFilter(OtherApplications others, std::shared_ptr<platform::Clock> clock,
                 EventMonitor::GlobalHandler handler)
        : others_(std::move(others)), clock_(std::move(clock)), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        const std::optional<WindowPress> press = windowPress(others_, *receiver, *event);
        if (press && press->ofOtherApplication && press->kind != MonitoredEventKind::keyDown) {
            handler_({press->kind, clock_->uptime(), locationOf(*event)});
        }
        // A global monitor can only watch, so the event goes on whatever the handler did.
        return false;
    }

private:
    OtherApplications others_;
    std::shared_ptr<platform::Clock> clock_;
    EventMonitor::GlobalHandler handler_;
};

template <typename Filter> platform::Subscription installed(Filter* made) {
    QPointer<Filter> filter = made;
    // Qt asks the filter installed last first, so a newer local monitor that swallows a press
    // hides it from older ones. Deleting the filter also takes it off the application, and the
    // guarded pointer makes the deletion do nothing if the filter is already gone.
    qApp->installEventFilter(filter);
    return platform::Subscription([filter] { delete filter.data(); });
}

} // namespace

platform::Subscription QtEventMonitor::addGlobalMonitor(GlobalHandler handler) {
    if (!others_.ownsWindow) {
        return {};
    }
    platform::Subscription keys;
    if (others_.watchKeyDowns) {
        // Captures a copy of the handler, because the original is moved into the mouse filter
        // afterwards.
        keys = others_.watchKeyDowns([clock = clock_, handler] {
            handler({MonitoredEventKind::keyDown, clock->uptime()});
        });
    }
    platform::Subscription presses = installed(new GlobalFilter(others_, clock_, std::move(handler)));
    // Shared pointers let copies of this callback refer to the same two subscriptions and cancel
    // them although the lambda's captures are const.
    return platform::Subscription([keys = std::make_shared<platform::Subscription>(std::move(keys)),
                                   presses = std::make_shared<platform::Subscription>(std::move(presses))] {
        keys->cancel();
        presses->cancel();
    });
}

platform::Subscription QtEventMonitor::addLocalMonitor(LocalHandler handler) {
    return installed(new LocalFilter(others_, clock_, std::move(handler)));
}

} // namespace kestrova::ui
