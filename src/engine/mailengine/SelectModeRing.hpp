#pragma once

// Select Mode around the key gate: the watch on Mail's message list while a session is on, and
// the ring over the current row, read again on a timer and on every change the watch reports.
// One frame read at a time; requests meanwhile make one follow-up. Main thread only.

#include "engine/mailengine/SelectModeWatcher.hpp"
#include "platform/ax/AXValue.hpp"
#include "platform/dispatch/RepeatingTimer.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace kestrova {

class KeyGate;
class MailFocus;
class SelectModeActions;

namespace platform {
class Accessibility;
class MainQueue;
class SerialQueue;
} // namespace platform

class SelectModeRing {
public:
    struct Context {
        platform::Accessibility& ax;
        KeyGate& gate;
        std::shared_ptr<MailFocus> focus;
        std::shared_ptr<platform::MainQueue> mainQueue;
        std::shared_ptr<platform::SerialQueue> actionQueue;
        /// Work that comes back to the main queue runs only while its owner lives.
        std::weak_ptr<const void> owner;
        /// Mail's pid, frontmost or not, and whether it is frontmost.
        std::function<std::optional<std::int32_t>()> mailPid;
        std::function<bool()> mailIsFrontmost;
        /// An application frame in screen coordinates with the origin at the bottom left.
        std::function<std::optional<platform::AXRect>(const std::optional<platform::AXRect>&)> screenFrame;
        /// Told each frame that differs from the one shown; nothing when the ring goes.
        std::function<void(const std::optional<platform::AXRect>&)> ringChanged;
    };

    explicit SelectModeRing(Context context);

    /// The Command workflows that carry Select Mode out in Mail and watch it meanwhile.
    void setWorkflows(std::shared_ptr<SelectModeActions> actions, std::shared_ptr<SelectModeWatcher> watcher);
    /// Brings the watch and the ring in step with the key gate's Select Mode.
    void sync();
    void event(SelectModeWatcher::Event event);
    /// Reads the ring's frame again; one read at a time, requests meanwhile make one follow-up.
    void refresh();
    void startWatch(std::int32_t pid);
    void stopWatch();
    /// The ring as last reported, in application coordinates.
    const std::optional<platform::AXRect>& frame() const { return frame_; }

private:
    void attachWatch(std::shared_ptr<platform::AXObserver> observer, std::int32_t pid,
                     std::int64_t generation);
    void frameRead(int ring, const std::optional<platform::AXRect>& frame);
    /// Reports `frame` (application coordinates) when it differs from the one shown.
    void show(const std::optional<platform::AXRect>& frame);
    void withdraw();

    Context context_;
    std::shared_ptr<SelectModeActions> actions_;
    std::shared_ptr<SelectModeWatcher> watcher_;
    /// Counts watches begun and stopped; a set-up of an older one is dropped.
    std::int64_t watchGeneration_ = 0;
    /// A frame read is under way, and another was asked for meanwhile.
    bool refreshing_ = false;
    bool refreshAgain_ = false;
    std::optional<platform::AXRect> frame_;
    std::optional<platform::RepeatingTimer> timer_;
};

} // namespace kestrova
