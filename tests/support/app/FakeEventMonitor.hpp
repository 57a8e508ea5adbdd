/*
 * Holds global and local handlers in two separate lists and runs them synchronously when a test
 * sends an event. Handlers are shared functions that are emptied, not removed, when their
 * subscription ends, so sending and counting both pass over empty slots.
 */
#pragma once

#include "app/ports/EventMonitor.hpp"

#include <memory>
#include <vector>

namespace kestrova::fixtures {

/// An event monitor whose events a test sends. `sendLocal` tells whether every local monitor let
/// the event go on.
class FakeEventMonitor final : public EventMonitor {
public:
    void sendGlobal(const MonitoredEvent& event) {
        const List<GlobalHandler> handlers = global_; // a handler may add or end monitors
        for (const auto& handler : handlers) {
            if (*handler) {
                (*handler)(event);
            }
        }
    }
    bool sendLocal(const MonitoredEvent& event) {
        // Stays true when no local monitor is active.
        bool goesOn = true;
        const List<LocalHandler> handlers = local_;
        for (const auto& handler : handlers) {
            // The loop does not stop at the first refusal: later monitors still get the event, but
            // one false is enough for the result. With answers true, false, true all three run and
            // the result is false.
            if (*handler && !(*handler)(event)) {
                goesOn = false;
            }
        }
        return goesOn;
    }
    std::size_t activeMonitors() const { return count(global_) + count(local_); }

    [[nodiscard]] platform::Subscription addGlobalMonitor(GlobalHandler handler) override {
        return add(global_, std::move(handler));
    }
    [[nodiscard]] platform::Subscription addLocalMonitor(LocalHandler handler) override {
        return add(local_, std::move(handler));
    }

private:
    template <typename Handler> using List = std::vector<std::shared_ptr<Handler>>;

    template <typename Handler> static std::size_t count(const List<Handler>& list) {
        std::size_t active = 0;
        for (const auto& handler : list) {
            active += *handler ? 1 : 0;
        }
        return active;
    }
    template <typename Handler> static platform::Subscription add(List<Handler>& list, Handler handler) {
        auto held = std::make_shared<Handler>(std::move(handler));
        list.push_back(held);
        // Emptying reaches a list copy in the middle of a send as well, because both lists share
        // the function.
        return platform::Subscription([held] { *held = nullptr; });
    }

    List<GlobalHandler> global_;
    List<LocalHandler> local_;
};

} // namespace kestrova::fixtures
