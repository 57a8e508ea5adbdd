#pragma once

// Watches Mail while a Select Mode session is on: an Accessibility observer on Mail's process and
// a global mouse-down monitor, each reported to the engine as one of the watcher's events on the
// main thread. Deliveries that arrive once the watch has stopped are dropped.

#include "engine/mailengine/SelectModeWatcher.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/Subscription.hpp"
#include "platform/events/MouseDownMonitor.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace kestrova {

class MailSelectModeWatcher final : public SelectModeWatcher,
                                    public std::enable_shared_from_this<MailSelectModeWatcher> {
public:
    /// Which notification tells which event, in the order names are compared.
    static constexpr std::array<std::pair<std::string_view, Event>, 9> notifications{{
        {"AXSelectedRowsChanged", Event::selectionChanged},
        {"AXFocusedUIElementChanged", Event::focusChanged},
        {"AXRowCountChanged", Event::layoutChanged},
        {"AXValueChanged", Event::layoutChanged},
        {"AXMoved", Event::layoutChanged},
        {"AXResized", Event::layoutChanged},
        {"AXWindowMoved", Event::layoutChanged},
        {"AXWindowResized", Event::layoutChanged},
        {"AXUIElementDestroyed", Event::layoutChanged},
    }};

    /// Hold it in a shared pointer: the observer and the monitor reach it weakly. Everything
    /// passed must outlive the watcher.
    MailSelectModeWatcher(platform::Accessibility& ax, std::shared_ptr<platform::MainQueue> mainQueue,
                          platform::MouseDownMonitor& mouse);

    void setOnEvent(std::function<void(Event)> onEvent) override;
    std::optional<std::int32_t> pid() const override;
    std::shared_ptr<platform::AXObserver> makeObserver(std::int32_t pid) override;
    void registerTargets(const std::shared_ptr<platform::AXObserver>& observer,
                         const Targets& targets) override;
    void attach(std::shared_ptr<platform::AXObserver> observer, std::int32_t pid) override;
    void stop() override;

private:
    void heard(const std::string& notification);

    platform::Accessibility& ax_;
    std::shared_ptr<platform::MainQueue> mainQueue_;
    platform::MouseDownMonitor& mouse_;
    std::function<void(Event)> onEvent_;
    std::optional<std::int32_t> pid_;
    std::shared_ptr<platform::AXObserver> observer_;
    platform::Subscription mouseMonitor_;
};

} // namespace kestrova
