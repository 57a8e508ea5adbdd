#pragma once

// The Mail watcher over the workspace and the window server's list of on-screen windows: it looks
// at Mail once a second and whenever an application becomes active, and reports only changes. No
// Accessibility call is made. Main thread only.

#include "app/onboarding/MailWatcher.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/RepeatingTimer.hpp"
#include "platform/dispatch/Subscription.hpp"
#include "platform/events/EventServices.hpp"
#include "platform/workspace/Workspace.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace kestrova {

class WindowListMailWatcher final : public MailWatcher,
                                    public std::enable_shared_from_this<WindowListMailWatcher> {
public:
    /// What the watcher reads; the workspace and the event services must outlive it.
    struct Ports {
        platform::Workspace& workspace;
        platform::EventServices& events;
        std::shared_ptr<platform::MainQueue> mainQueue;
    };

    static constexpr double interval = 1.0;
    /// The smallest window that counts as Mail's main window.
    static constexpr double minimumWidth = 300;
    static constexpr double minimumHeight = 200;

    static std::shared_ptr<WindowListMailWatcher> make(Ports ports);
    WindowListMailWatcher(const WindowListMailWatcher&) = delete;
    WindowListMailWatcher& operator=(const WindowListMailWatcher&) = delete;

    void setOnChange(std::function<void(const MailSnapshot&)> onChange) override;
    /// Starts the timer and the activation observer and looks once; a second call does nothing.
    void start() override;
    MailSnapshot snapshot() const override { return snapshot_; }
    /// Reads Mail's state now and reports it when it changed.
    void refresh();

    /// Mail's main window among `windows` (the window server's list, front to back): the largest
    /// window of `pid` on layer 0 that is at least 300 × 200, the first listed of equal ones, in the
    /// coordinates the cards are placed in (origin at the bottom left of the first of `screens`).
    static std::optional<platform::AXRect> mainWindowFrame(const std::vector<PropertyList>& windows,
                                                           std::int32_t pid,
                                                           const std::vector<platform::ScreenFrame>& screens);

private:
    explicit WindowListMailWatcher(Ports ports);

    MailSnapshot read();

    Ports ports_;
    std::function<void(const MailSnapshot&)> onChange_;
    MailSnapshot snapshot_;
    platform::RepeatingTimer timer_;
    platform::Subscription observer_;
};

} // namespace kestrova
