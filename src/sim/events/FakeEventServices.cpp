/*
 * Models keyboard input as events that travel through a chain of taps to a process. Each input
 * becomes an event that `route` puts on the main queue; `deliver` later runs it through a copy of
 * the tap list and records it for the target process. A tap is called only after it has been
 * created, enabled, and added to the main run loop through its source. Tap state, records and
 * settings share one mutex, which is released around callbacks, sinks and watchers so that they
 * can call back into the object.
 */
#include "sim/events/FakeEventServices.hpp"

#include <algorithm>

namespace kestrova::sim {

using platform::EventRef;
using platform::EventType;

// A tap has shared ownership: the list, the caller, a running delivery and queued notices may each
// hold it. After `invalidate` takes it off the list, `valid` tells the remaining holders to leave
// it alone.
struct FakeEventServices::Tap final : platform::EventTapPort {
    platform::TapLocation location = platform::TapLocation::session;
    platform::EventMask mask = 0;
    platform::TapCallback callback = nullptr;
    void* userInfo = nullptr;
    // Guarded by the fake's lock.
    bool enabled = false;
    // Set through the tap's `Loop`. While it is false, neither events nor notices reach the
    // callback, even if the tap is enabled.
    bool inRunLoop = false;
    bool valid = true;
};

// Holds its tap weakly, so adding or removing a source whose tap is gone does nothing.
struct FakeEventServices::Loop final : platform::RunLoopSource {
    std::weak_ptr<Tap> tap;
};

struct FakeEventServices::Source final : platform::EventSource {
    platform::EventSourceState state = platform::EventSourceState::privateState;
    std::int64_t userData = 0;
};

FakeEventServices::FakeEventServices(platform::Clock& clock, std::shared_ptr<platform::MainQueue> mainQueue)
    : clock_(clock), mainQueue_(std::move(mainQueue)) {}

std::uint64_t FakeEventServices::timestampNow() const {
    // The clock is read before the lock is taken, so the lock is not held during a call into the
    // clock.
    const std::uint64_t nanoseconds = clock_.uptime().nanoseconds;
    std::lock_guard lock(mutex_);
    // A zero numerator would divide by zero below, so the nanoseconds are returned unscaled.
    if (timebase_.numerator == 0) {
        return nanoseconds;
    }
    // Host ticks become nanoseconds by numerator / denominator, so this is the inverse. With a
    // timebase of 125/3, 1000 ns give 1000 * 3 / 125 = 24 ticks. Dividing first would lose the
    // result, as 3 / 125 is 0 in integers.
    return nanoseconds * timebase_.denominator / timebase_.numerator;
}

// The timestamp is taken here, when the key is typed, and not when the main queue delivers the
// event.
void FakeEventServices::type(const Key& key, bool keyDown) {
    auto event = std::make_shared<platform::Event>(keyDown ? platform::EventTypeCode::keyDown
                                                           : platform::EventTypeCode::keyUp,
                                                   key.flags, timestampNow());
    event->setIntegerField(platform::EventField::keyboardEventKeycode, key.keyCode);
    event->setIntegerField(platform::EventField::keyboardEventAutorepeat, key.autorepeat ? 1 : 0);
    event->setIntegerField(platform::EventField::keyboardEventKeyboardType, key.keyboardType);
    event->setCharacters(key.characters);
    // No pid marks the event as typed by the user. The frontmost process is looked up at delivery,
    // so a `setFrontmost` made before the queue gets to this event still decides where it goes.
    route(std::move(event), std::nullopt);
}

void FakeEventServices::press(const Key& key) {
    type(key, true);
    type(key, false);
}

// A null event is dropped here because `deliver` asks the event for its type without a check.
void FakeEventServices::send(EventRef event) {
    if (event) {
        route(std::move(event), std::nullopt);
    }
}

void FakeEventServices::setFrontmost(std::int32_t pid) {
    std::lock_guard lock(mutex_);
    frontmost_ = pid;
}

std::vector<EventRef> FakeEventServices::keysReceived(std::int32_t pid) const {
    std::lock_guard lock(mutex_);
    // `find` is used so that asking about a process that received nothing adds no entry for it.
    const auto found = sinks_.find(pid);
    return found == sinks_.end() ? std::vector<EventRef>{} : found->second;
}

void FakeEventServices::setRefusesTaps(bool refuses) {
    std::lock_guard lock(mutex_);
    refusesTaps_ = refuses;
}

void FakeEventServices::sendDisabledNotice(EventType notice) {
    std::vector<std::shared_ptr<Tap>> told;
    {
        std::lock_guard lock(mutex_);
        for (const auto& tap : taps_) {
            // A tap that is already off is not told, so two notices in a row without a `tapEnable`
            // between them reach it once.
            if (tap->valid && tap->enabled) {
                tap->enabled = false;
                told.push_back(tap);
            }
        }
    }
    // `notify` queues work that takes the same non-recursive mutex, so it is called after the lock
    // is released.
    for (const auto& tap : told) {
        notify(tap, notice);
    }
}

// No limit applies until the first call; later calls can change the limit but not lift it.
void FakeEventServices::setCallbackTimeLimit(double seconds) {
    std::lock_guard lock(mutex_);
    callbackTimeLimit_ = seconds;
}

std::size_t FakeEventServices::liveTapCount() const {
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(
        std::count_if(taps_.begin(), taps_.end(), [](const auto& tap) { return tap->valid; }));
}

void FakeEventServices::setTimebase(platform::HostTimebase timebase) {
    std::lock_guard lock(mutex_);
    timebase_ = timebase;
}

void FakeEventServices::setSecureInput(bool enabled) {
    std::lock_guard lock(mutex_);
    secureInput_ = enabled;
}

void FakeEventServices::setWindowList(std::optional<PropertyList::Array> windows) {
    std::lock_guard lock(mutex_);
    windows_ = std::move(windows);
}

// Taps

std::shared_ptr<platform::EventTapPort>
FakeEventServices::tapCreate(platform::TapLocation location, platform::TapPlacement placement,
                             platform::TapOptions, platform::EventMask mask, platform::TapCallback callback,
                             void* userInfo) {
    std::lock_guard lock(mutex_);
    // A refusal is reported as null. A missing callback is refused too, because `deliver` and
    // `notify` call it without testing it.
    if (refusesTaps_ || callback == nullptr) {
        return nullptr;
    }
    auto tap = std::make_shared<Tap>();
    tap->location = location;
    tap->mask = mask;
    tap->callback = callback;
    tap->userInfo = userInfo;
    // The position in the list is the order of delivery. If A is there and B is head-inserted, the
    // list is B, A, and B can change or swallow an event before A sees it.
    if (placement == platform::TapPlacement::headInsert) {
        taps_.insert(taps_.begin(), tap);
    } else {
        taps_.push_back(tap);
    }
    return tap;
}

void FakeEventServices::tapEnable(platform::EventTapPort& port, bool enable) {
    std::lock_guard lock(mutex_);
    // The reference form of the cast throws `std::bad_cast` for a port of any other class.
    auto& tap = dynamic_cast<Tap&>(port);
    // An invalidated tap stays off whatever is asked.
    tap.enabled = enable && tap.valid;
}

std::shared_ptr<platform::RunLoopSource>
FakeEventServices::createRunLoopSource(platform::EventTapPort& port) {
    auto source = std::make_shared<Loop>();
    std::lock_guard lock(mutex_);
    for (const auto& tap : taps_) {
        // The list is searched by address to find the shared pointer that the weak one must come
        // from. An invalidated tap is no longer listed, so its source stays empty and has no
        // effect on the run loop.
        if (tap.get() == &port) {
            source->tap = tap;
        }
    }
    return source;
}

void FakeEventServices::addToMainRunLoop(platform::RunLoopSource& source) {
    std::lock_guard lock(mutex_);
    if (const auto tap = dynamic_cast<Loop&>(source).tap.lock()) {
        tap->inRunLoop = true;
    }
}

void FakeEventServices::removeFromMainRunLoop(platform::RunLoopSource& source) {
    std::lock_guard lock(mutex_);
    if (const auto tap = dynamic_cast<Loop&>(source).tap.lock()) {
        tap->inRunLoop = false;
    }
}

void FakeEventServices::invalidate(platform::EventTapPort& port) {
    std::lock_guard lock(mutex_);
    auto& tap = dynamic_cast<Tap&>(port);
    // Taking the tap off the list is not enough: a delivery in progress works on its own copy of
    // the list and relies on these flags to skip the tap.
    tap.valid = false;
    tap.enabled = false;
    std::erase_if(taps_, [&](const auto& entry) { return entry.get() == &tap; });
}

// Routing

void FakeEventServices::route(EventRef event, std::optional<std::int32_t> pid) {
    mainQueue_->async([this, event = std::move(event), pid] { deliver(event, pid); });
}

// Each callback receives what the one before it returned. Looping over a copy lets a callback
// create or invalidate taps without disturbing the loop; a tap created meanwhile first sees a
// later event.
void FakeEventServices::deliver(EventRef event, std::optional<std::int32_t> pid) {
    std::vector<std::shared_ptr<Tap>> taps;
    std::optional<double> limit;
    {
        std::lock_guard lock(mutex_);
        taps = taps_;
        limit = callbackTimeLimit_;
    }
    // Read once, so the taps further down are chosen and called by the type the event had when it
    // entered.
    const EventType type = event->type();
    for (const auto& tap : taps) {
        {
            std::lock_guard lock(mutex_);
            // An earlier callback may have switched this tap off or ended it.
            const bool reaches = tap->valid && tap->enabled && tap->inRunLoop &&
                                 tap->location == platform::TapLocation::session &&
                                 (tap->mask & platform::eventMaskBit(type)) != 0;
            if (!reaches) {
                continue;
            }
        }
        const platform::Uptime before = clock_.uptime();
        EventRef passed = tap->callback(type, event, tap->userInfo);
        // Time is measured on the clock given to the constructor. With a limit of 1.0 s, a
        // callback that takes exactly 1.0 s is in time and one that takes 1.5 s is switched off.
        if (limit && clock_.uptime().seconds() - before.seconds() > *limit) {
            {
                std::lock_guard lock(mutex_);
                tap->enabled = false;
            }
            notify(tap, platform::EventTypeCode::tapDisabledByTimeout);
        }
        // Null swallows the event, so later taps, the record, the sink and the watchers do not see
        // it. The answer of a callback that ran too long counts as well.
        if (!passed) {
            return;
        }
        event = std::move(passed);
    }
    KeySink sink;
    std::vector<std::shared_ptr<KeySink>> watchers;
    {
        std::lock_guard lock(mutex_);
        // An explicit pid wins over the frontmost process. With neither, the event ends here,
        // after the taps but before the record and the watchers.
        const auto target = pid ? pid : frontmost_;
        if (!target) {
            return;
        }
        sinks_[*target].push_back(event);
        if (const auto found = keySinks_.find(*target); found != keySinks_.end()) {
            // Copied so that it can be called without the lock; a sink may then call
            // `keysReceived` or `setKeySink` without a deadlock.
            sink = found->second;
        }
    }
    // The watcher list has its own mutex, taken after `mutex_` was released, so the two are not
    // nested. A watcher whose subscription ends after this copy is still called for this event.
    if (!pid) {
        std::lock_guard lock(typedKeyWatchers_->mutex);
        watchers = typedKeyWatchers_->list;
    }
    if (sink) {
        sink(event);
    }
    for (const auto& watcher : watchers) {
        (*watcher)(event);
    }
}

platform::Subscription FakeEventServices::watchTypedKeys(KeySink watcher) {
    // The shared pointer gives the watcher an identity, since two `std::function` objects cannot
    // be compared with each other. Registering the same function twice makes two entries, and each
    // subscription erases its own.
    auto shared = std::make_shared<KeySink>(std::move(watcher));
    {
        std::lock_guard lock(typedKeyWatchers_->mutex);
        typedKeyWatchers_->list.push_back(shared);
    }
    return platform::Subscription([watchers = std::weak_ptr(typedKeyWatchers_), shared] {
        if (const auto alive = watchers.lock()) {
            std::lock_guard lock(alive->mutex);
            std::erase(alive->list, shared);
        }
    });
}

void FakeEventServices::setKeySink(std::int32_t pid, KeySink sink) {
    std::lock_guard lock(mutex_);
    keySinks_[pid] = std::move(sink);
}

// Goes straight to the callback, whatever the tap's mask, and ignores `enabled`, which the callers
// have just cleared. Validity and run loop are checked when the queued work runs, so a tap ended
// in the meantime is not called.
void FakeEventServices::notify(const std::shared_ptr<Tap>& tap, EventType notice) {
    mainQueue_->async([this, tap, notice] {
        {
            std::lock_guard lock(mutex_);
            if (!tap->valid || !tap->inRunLoop) {
                return;
            }
        }
        tap->callback(notice, std::make_shared<platform::Event>(notice, 0, timestampNow()), tap->userInfo);
    });
}

// Events

std::shared_ptr<platform::EventSource> FakeEventServices::createSource(platform::EventSourceState state) {
    auto source = std::make_shared<Source>();
    source->state = state;
    return source;
}

void FakeEventServices::setSourceUserData(platform::EventSource& source, std::int64_t userData) {
    dynamic_cast<Source&>(source).userData = userData;
}

EventRef FakeEventServices::createKeyboardEvent(platform::EventSource* source, std::uint16_t keyCode,
                                                bool keyDown) {
    auto event = std::make_shared<platform::Event>(
        keyDown ? platform::EventTypeCode::keyDown : platform::EventTypeCode::keyUp, 0, timestampNow());
    event->setIntegerField(platform::EventField::keyboardEventKeycode, keyCode);
    // The pointer form of the cast gives null for a null source or one of another class; the event
    // then simply carries no user data. The value is read now, so changing the source later does
    // not alter this event.
    if (const auto* own = dynamic_cast<const Source*>(source)) {
        event->setIntegerField(platform::EventField::eventSourceUserData, own->userData);
    }
    return event;
}

void FakeEventServices::postToPid(std::int32_t pid, EventRef event) {
    if (event) {
        route(std::move(event), pid);
    }
}

// The simulated keyboard holds no key down between the events it routes.
bool FakeEventServices::keyState(platform::EventSourceState, std::uint16_t) {
    return false;
}

bool FakeEventServices::isSecureEventInputEnabled() {
    std::lock_guard lock(mutex_);
    return secureInput_;
}

platform::HostTimebase FakeEventServices::timebase() {
    std::lock_guard lock(mutex_);
    return timebase_;
}

std::optional<PropertyList::Array> FakeEventServices::windowList(std::uint32_t, std::uint32_t) {
    std::lock_guard lock(mutex_);
    return windows_;
}

} // namespace kestrova::sim
