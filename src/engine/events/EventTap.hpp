#pragma once

#include "platform/events/EventServices.hpp"

#include <functional>
#include <memory>

namespace kestrova {

/// The session event tap for key-downs and key-ups: each key event goes to the handler, which
/// passes it on (the same or another event) or swallows it (null). The tap object is the
/// callback's context, so it is uninstalled before it goes. Used on the main thread only.
class EventTap {
public:
    using Handler = std::function<platform::EventRef(platform::EventType type, platform::EventRef event)>;

    /// Not installed; reads the host timebase once.
    EventTap(platform::EventServices& services, Handler handler);
    EventTap(const EventTap&) = delete;
    EventTap& operator=(const EventTap&) = delete;
    ~EventTap();

    /// True when the tap is installed, already or now; false when the system refused it.
    bool install();
    void uninstall();
    bool isInstalled() const { return port_ != nullptr; }

    /// Called after each install and each re-enabling after the system switched the tap off.
    void setOnReenabled(std::function<void()> onReenabled) { onReenabled_ = std::move(onReenabled); }

    /// The host timebase, read when the tap was made.
    platform::HostTimebase timebase() const { return timebase_; }

    /// The callback given to the system: `userInfo` is the tap.
    static platform::EventRef callback(platform::EventType type, platform::EventRef event, void* userInfo);

private:
    platform::EventRef handle(platform::EventType type, platform::EventRef event);

    platform::EventServices& services_;
    const Handler handler_;
    const platform::HostTimebase timebase_;
    std::function<void()> onReenabled_;
    std::shared_ptr<platform::EventTapPort> port_;
    std::shared_ptr<platform::RunLoopSource> source_;
};

} // namespace kestrova
