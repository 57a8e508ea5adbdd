#include "ui/ports/QtEventMonitor.hpp"

#include "ui/ports/ScreenCoordinates.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QPointer>

namespace kestrova::ui {

namespace {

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
    return ScreenCoordinates::current().fromQt(QRect(global, QSize(0, 0))).origin;
}

class LocalFilter final : public QObject {
public:
    LocalFilter(std::shared_ptr<platform::Clock> clock, EventMonitor::LocalHandler handler)
        : clock_(std::move(clock)), handler_(std::move(handler)) {}

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override {
        // An input event reaches its window first, then the widgets: seen once, at the window.
        if (!receiver->isWindowType()) {
            return false;
        }
        const std::optional<MonitoredEventKind> kind = kindOf(*event);
        return kind && !handler_({*kind, clock_->uptime(), locationOf(*event)});
    }

private:
    std::shared_ptr<platform::Clock> clock_;
    EventMonitor::LocalHandler handler_;
};

} // namespace

platform::Subscription QtEventMonitor::addGlobalMonitor(GlobalHandler) {
    return {};
}

platform::Subscription QtEventMonitor::addLocalMonitor(LocalHandler handler) {
    QPointer<LocalFilter> filter = new LocalFilter(clock_, std::move(handler));
    qApp->installEventFilter(filter);
    return platform::Subscription([filter] { delete filter.data(); });
}

} // namespace kestrova::ui
