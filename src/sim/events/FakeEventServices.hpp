#pragma once

// Stand-in event services. Tests type keys; each key event passes, on the main queue, the enabled
// session taps whose mask selects it (the most recently head-inserted first), and an event no tap
// swallowed reaches the key sink of the frontmost process. Posted events pass the session taps too,
// then reach the target's sink. The fake can refuse taps, send the two disabled notices, and
// disable a tap whose callback takes longer than a set time on the clock. Work it hands to the main
// queue refers to it: the fake outlives that queue's pending work (or the scheduler drops it).

#include "platform/clock/Clock.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/Subscription.hpp"
#include "platform/events/EventServices.hpp"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::sim {

class FakeEventServices final : public platform::EventServices {
public:
    /// A key as the user types it.
    struct Key {
        std::uint16_t keyCode = 0;
        platform::EventFlags flags = 0;
        bool autorepeat = false;
        /// The hardware keyboard type the event reports (40: an ANSI keyboard).
        std::uint32_t keyboardType = 40;
        /// What the key types on the person's layout; empty for a key typed by its code alone.
        std::string characters{};
    };

    FakeEventServices(platform::Clock& clock, std::shared_ptr<platform::MainQueue> mainQueue);

    /// The user presses or releases `key`, stamped with the uptime clock in host time units.
    void type(const Key& key, bool keyDown);
    /// The user presses and releases `key`.
    void press(const Key& key);
    /// Any other event of the user's, such as a modifier change.
    void send(platform::EventRef event);
    void setFrontmost(std::int32_t pid);
    /// The key events that reached `pid`, in order.
    std::vector<platform::EventRef> keysReceived(std::int32_t pid) const;
    /// Hands each event that reaches `pid` to `sink` as well, outside the fake's lock.
    using KeySink = std::function<void(const platform::EventRef&)>;
    void setKeySink(std::int32_t pid, KeySink sink);
    /// Hands each event the user typed that got past the taps to a process to `watcher` as well,
    /// outside the fake's lock, until the subscription ends; events posted to a process are not
    /// among them.
    [[nodiscard]] platform::Subscription watchTypedKeys(KeySink watcher);

    void setRefusesTaps(bool refuses);
    /// Switches every enabled tap off and tells it with `notice`, on the main queue.
    void sendDisabledNotice(platform::EventType notice);
    /// A tap whose callback takes longer than `seconds` is switched off and told so.
    void setCallbackTimeLimit(double seconds);
    /// Taps made and not yet invalidated.
    std::size_t liveTapCount() const;

    void setTimebase(platform::HostTimebase timebase);
    void setSecureInput(bool enabled);
    void setWindowList(std::optional<PropertyList::Array> windows);

    std::shared_ptr<platform::EventTapPort>
    tapCreate(platform::TapLocation location, platform::TapPlacement placement, platform::TapOptions options,
              platform::EventMask mask, platform::TapCallback callback, void* userInfo) override;
    void tapEnable(platform::EventTapPort& tap, bool enable) override;
    std::shared_ptr<platform::RunLoopSource> createRunLoopSource(platform::EventTapPort& tap) override;
    void addToMainRunLoop(platform::RunLoopSource& source) override;
    void removeFromMainRunLoop(platform::RunLoopSource& source) override;
    void invalidate(platform::EventTapPort& tap) override;

    std::shared_ptr<platform::EventSource> createSource(platform::EventSourceState state) override;
    void setSourceUserData(platform::EventSource& source, std::int64_t userData) override;
    platform::EventRef createKeyboardEvent(platform::EventSource* source, std::uint16_t keyCode,
                                           bool keyDown) override;
    void postToPid(std::int32_t pid, platform::EventRef event) override;

    bool keyState(platform::EventSourceState state, std::uint16_t keyCode) override;
    bool isSecureEventInputEnabled() override;
    platform::HostTimebase timebase() override;
    std::optional<PropertyList::Array> windowList(std::uint32_t options,
                                                  std::uint32_t relativeToWindow) override;

private:
    struct Tap;
    struct Source;
    struct Loop;

    std::uint64_t timestampNow() const;
    /// Runs `event` through the taps on the main queue, then into the sink of `pid` (or of the
    /// frontmost process).
    void route(platform::EventRef event, std::optional<std::int32_t> pid);
    void deliver(platform::EventRef event, std::optional<std::int32_t> pid);
    void notify(const std::shared_ptr<Tap>& tap, platform::EventType notice);

    platform::Clock& clock_;
    std::shared_ptr<platform::MainQueue> mainQueue_;

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Tap>> taps_; // in the order events reach them
    std::map<std::int32_t, std::vector<platform::EventRef>> sinks_;
    std::map<std::int32_t, KeySink> keySinks_;
    /// Shared with the subscriptions, which may outlive the fake.
    struct Watchers {
        std::mutex mutex;
        std::vector<std::shared_ptr<KeySink>> list;
    };
    std::shared_ptr<Watchers> typedKeyWatchers_ = std::make_shared<Watchers>();
    std::optional<std::int32_t> frontmost_;
    bool refusesTaps_ = false;
    std::optional<double> callbackTimeLimit_;
    platform::HostTimebase timebase_;
    bool secureInput_ = false;
    std::optional<PropertyList::Array> windows_;
};

} // namespace kestrova::sim
