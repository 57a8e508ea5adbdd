#pragma once

// Mouse presses in the simulated Mail's windows, reported as presses that went to another
// application: to Kestrova, Mail is one.

#include "platform/events/MouseDownMonitor.hpp"
#include "ui/simulatedmail/SimulatedMailWindow.hpp"

#include <QObject>
#include <functional>
#include <memory>
#include <vector>

namespace kestrova::ui {

class MailWindowClicks final : public QObject, public platform::MouseDownMonitor {
public:
    /// Watches every press the application receives; `window` must outlive the monitor.
    explicit MailWindowClicks(const SimulatedMailWindow& window);
    ~MailWindowClicks() override;

    [[nodiscard]] platform::Subscription addGlobalMouseDownMonitor(std::function<void()> handler) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    const SimulatedMailWindow& window_;
    const QEvent* lastPress_ = nullptr;
    quint64 lastTimestamp_ = 0;
    /// Shared with the subscriptions, which may outlive the monitor.
    std::shared_ptr<std::vector<std::shared_ptr<std::function<void()>>>> handlers_ =
        std::make_shared<std::vector<std::shared_ptr<std::function<void()>>>>();
};

} // namespace kestrova::ui
