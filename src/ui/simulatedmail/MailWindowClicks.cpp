/*
 * Turns mouse presses in the simulated Mail's windows into calls of the subscribed handlers. A
 * filter on the whole application sees each press, leaves out other windows and repeats of the
 * last press, runs the handlers and lets the event go on to its widget.
 */
#include "ui/simulatedmail/MailWindowClicks.hpp"

#include <QApplication>
#include <QEvent>
#include <QInputEvent>
#include <QWidget>

namespace kestrova::ui {

MailWindowClicks::MailWindowClicks(const SimulatedMailWindow& window) : window_(window) {
    qApp->installEventFilter(this);
}

MailWindowClicks::~MailWindowClicks() {
    qApp->removeEventFilter(this);
}

platform::Subscription MailWindowClicks::addGlobalMouseDownMonitor(std::function<void()> handler) {
    auto shared = std::make_shared<std::function<void()>>(std::move(handler));
    handlers_->push_back(shared);
    // The weak pointer lets a subscription end after the monitor is gone, when no list is left to
    // erase from.
    return platform::Subscription([handlers = std::weak_ptr(handlers_), shared] {
        if (const auto alive = handlers.lock()) {
            std::erase(*alive, shared);
        }
    });
}

bool MailWindowClicks::eventFilter(QObject* watched, QEvent* event) {
    const auto* widget = qobject_cast<const QWidget*>(watched);
    if (event->type() != QEvent::MouseButtonPress || !widget || !window_.isMailWindow(widget->window())) {
        return QObject::eventFilter(watched, event);
    }
    // A press not taken by a widget passes on to its parents as the same event: count it once.
    const auto* press = static_cast<const QInputEvent*>(event);
    // A later press can have the same address as an earlier one, so the timestamp is compared too.
    if (press != lastPress_ || press->timestamp() != lastTimestamp_) {
        lastPress_ = press;
        lastTimestamp_ = press->timestamp();
        // A handler may end its own subscription.
        for (const auto& handler : std::vector(*handlers_)) {
            (*handler)();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace kestrova::ui
