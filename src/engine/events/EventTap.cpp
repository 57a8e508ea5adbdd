/*
 * Connects the system's key events to the handler. `install` creates the tap and puts it on the
 * main run loop; the system then calls the static `callback`, which finds the object through
 * `userInfo` and passes the event to `handle`. `port_` doubles as the installed mark: it is set
 * once the tap is running and cleared by `uninstall`, which the destructor also calls.
 */
#include "engine/events/EventTap.hpp"

namespace kestrova {

using platform::EventRef;
using platform::EventType;
namespace type = platform::EventTypeCode;

EventTap::EventTap(platform::EventServices& services, Handler handler)
    : services_(services), handler_(std::move(handler)), timebase_(services.timebase()) {}

EventTap::~EventTap() {
    uninstall();
}

bool EventTap::install() {
    if (port_) {
        return true;
    }
    // The notices that the tap was switched off need no bit here; the system delivers them
    // regardless.
    const platform::EventMask keys =
        platform::eventMaskBit(type::keyDown) | platform::eventMaskBit(type::keyUp);
    auto port = services_.tapCreate(platform::TapLocation::session, platform::TapPlacement::headInsert,
                                    platform::TapOptions::defaultTap, keys, &EventTap::callback, this);
    if (!port) {
        return false;
    }
    auto source = services_.createRunLoopSource(*port);
    services_.addToMainRunLoop(*source);
    services_.tapEnable(*port, true);
    port_ = std::move(port);
    source_ = std::move(source);
    if (onReenabled_) {
        onReenabled_();
    }
    return true;
}

void EventTap::uninstall() {
    if (!port_) {
        return;
    }
    // Switched off first, so that no key reaches a tap being taken apart.
    services_.tapEnable(*port_, false);
    if (source_) {
        services_.removeFromMainRunLoop(*source_);
    }
    services_.invalidate(*port_);
    port_.reset();
    source_.reset();
}

EventRef EventTap::callback(EventType type, EventRef event, void* userInfo) {
    if (userInfo == nullptr) {
        return event;
    }
    return static_cast<EventTap*>(userInfo)->handle(type, std::move(event));
}

EventRef EventTap::handle(EventType eventType, EventRef event) {
    switch (eventType) {
    case type::tapDisabledByTimeout:
    case type::tapDisabledByUserInput:
        if (port_) {
            // The system switches off a tap that answers too slowly; unless enabled again, it
            // would receive no more keys.
            services_.tapEnable(*port_, true);
            if (onReenabled_) {
                onReenabled_();
            }
        }
        return event;
    case type::keyDown:
    case type::keyUp:
        return handler_(eventType, std::move(event));
    default:
        return event;
    }
}

} // namespace kestrova
