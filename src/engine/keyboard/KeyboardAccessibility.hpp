#pragma once

#include "core/support/Duration.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/system/HIDSystem.hpp"
#include "platform/workspace/Workspace.hpp"

#include <memory>
#include <optional>

namespace kestrova {

/// Follows the two settings that change how keys are read: whether VoiceOver runs, and the Slow
/// Keys delay, read whenever it is asked for, since the system tells no change of it and a key
/// typed just after the switch must wait as the switch says. Its values are read and written on
/// the main thread only; a VoiceOver change may be told on any thread and only schedules a read
/// on the main queue.
class KeyboardAccessibility {
public:
    /// Reads both settings and starts following them.
    KeyboardAccessibility(platform::Workspace& workspace, platform::HIDSystem& hid,
                          std::shared_ptr<platform::MainQueue> mainQueue);
    KeyboardAccessibility(const KeyboardAccessibility&) = delete;
    KeyboardAccessibility& operator=(const KeyboardAccessibility&) = delete;

    bool voiceOverRunning() const { return voiceOverRunning_; }
    /// Zero when Slow Keys is off or unknown, never more than 5 s.
    Duration slowKeysDelay() const;

    /// The "HIDSlowKeysDelay" integer of the HID parameters, in milliseconds; nothing when the
    /// parameters, the key or an integer there is missing.
    static std::optional<int> readSlowKeysMilliseconds(platform::HIDSystem& hid);

private:
    platform::Workspace& workspace_;
    platform::HIDSystem& hid_;
    bool voiceOverRunning_ = false;
    /// Work queued for this object holds it weakly through this token.
    std::shared_ptr<KeyboardAccessibility*> self_;
    platform::Subscription voiceOverObservation_;
};

} // namespace kestrova
