#pragma once

// Tells the engine what the user or Mail does outside Select Mode's own keys while a session is
// on: a click, a change of Mail's selection, focus moving, the list's layout changing. The engine
// owns one for its whole life.

#include "platform/ax/AXElement.hpp"
#include "platform/ax/Accessibility.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova {

class SelectModeWatcher {
public:
    enum class Event { click, selectionChanged, focusChanged, layoutChanged };

    /// What one watch observes.
    struct Targets {
        platform::AXElement application;
        platform::AXElement list;
        std::optional<platform::AXElement> window;
        std::optional<platform::AXElement> scrollBar;
    };

    virtual ~SelectModeWatcher() = default;

    /// Set once by the engine; events arrive on the main thread.
    virtual void setOnEvent(std::function<void(Event)> onEvent) = 0;
    /// Mail's pid while attached.
    virtual std::optional<std::int32_t> pid() const = 0;
    /// An observer of Mail's process that reports to this watcher; null when none can be made.
    virtual std::shared_ptr<platform::AXObserver> makeObserver(std::int32_t pid) = 0;
    /// Registers what `targets` report; may run off the main thread, before `attach`.
    virtual void registerTargets(const std::shared_ptr<platform::AXObserver>& observer,
                                 const Targets& targets) = 0;
    /// Main thread: stops what was attached, then delivers the observer's and the mouse's events.
    virtual void attach(std::shared_ptr<platform::AXObserver> observer, std::int32_t pid) = 0;
    /// Main thread: stops every delivery; safe when nothing is attached.
    virtual void stop() = 0;
};

} // namespace kestrova
