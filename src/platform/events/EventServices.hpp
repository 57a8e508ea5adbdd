#pragma once

// The event-services port: session event taps, private event sources, keyboard events, posting to
// a process, the keyboard's key state, secure input, the host timebase and the window list.

#include "core/support/PropertyList.hpp"
#include "platform/events/Event.hpp"

#include <cstdint>
#include <memory>
#include <optional>

namespace kestrova::platform {

enum class TapLocation { hid = 0, session = 1, annotatedSession = 2 };
enum class TapPlacement { headInsert = 0, tailAppend = 1 };
enum class TapOptions { defaultTap = 0, listenOnly = 1 };
/// The state a source reads and changes: its own, the session's, or the keyboard's.
enum class EventSourceState { privateState = -1, combinedSession = 0, hidSystem = 1 };

/// Called on the main thread for each event the tap's mask selects, and with the two disabled
/// notices. Answers the event to pass on (the same or another), or null to swallow it.
/// `userInfo` is what the tap was made with, unretained.
using TapCallback = EventRef (*)(EventType type, EventRef event, void* userInfo);

/// An installed tap, until invalidated.
class EventTapPort {
public:
    virtual ~EventTapPort() = default;
};
/// What connects a tap to the main run loop.
class RunLoopSource {
public:
    virtual ~RunLoopSource() = default;
};
/// A source of posted events.
class EventSource {
public:
    virtual ~EventSource() = default;
};

struct HostTimebase {
    std::uint32_t numerator = 1;
    std::uint32_t denominator = 1;
    bool operator==(const HostTimebase&) const = default;
};

class EventServices {
public:
    virtual ~EventServices() = default;

    /// A new tap, not yet enabled; null when the system refuses it.
    virtual std::shared_ptr<EventTapPort> tapCreate(TapLocation location, TapPlacement placement,
                                                    TapOptions options, EventMask mask, TapCallback callback,
                                                    void* userInfo) = 0;
    virtual void tapEnable(EventTapPort& tap, bool enable) = 0;
    virtual std::shared_ptr<RunLoopSource> createRunLoopSource(EventTapPort& tap) = 0;
    /// Adds and removes a source on the main run loop, in the common modes.
    virtual void addToMainRunLoop(RunLoopSource& source) = 0;
    virtual void removeFromMainRunLoop(RunLoopSource& source) = 0;
    /// Ends the tap for good: no callback reaches it afterwards.
    virtual void invalidate(EventTapPort& tap) = 0;

    virtual std::shared_ptr<EventSource> createSource(EventSourceState state) = 0;
    /// What every event made from the source carries in its user-data field.
    virtual void setSourceUserData(EventSource& source, std::int64_t userData) = 0;
    /// A key-down or key-up; null when it could not be made.
    virtual EventRef createKeyboardEvent(EventSource* source, std::uint16_t keyCode, bool keyDown) = 0;
    /// Posts `event` to the process `pid`; it passes the session's taps first.
    virtual void postToPid(std::int32_t pid, EventRef event) = 0;

    /// Whether the key is down in the given state.
    virtual bool keyState(EventSourceState state, std::uint16_t keyCode) = 0;
    virtual bool isSecureEventInputEnabled() = 0;
    /// The ratio that turns event timestamps into nanoseconds.
    virtual HostTimebase timebase() = 0;
    /// The window list as the window server gives it (one dictionary per window, front to back);
    /// nothing when it gives none.
    virtual std::optional<PropertyList::Array> windowList(std::uint32_t options,
                                                          std::uint32_t relativeToWindow) = 0;
};

} // namespace kestrova::platform
