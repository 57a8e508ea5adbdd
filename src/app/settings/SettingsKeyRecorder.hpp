#pragma once

// The key presses of the Settings window while a key or a filing-shortcut key is recorded. One
// recording runs at a time: starting one ends the one before, whose owner is told. The local key
// monitor is installed only while a recording runs. Main thread only.

#include "app/settings/KeyMonitor.hpp"

#include <functional>
#include <optional>

namespace kestrova {

class SettingsKeyRecorder {
public:
    struct Recording {
        /// One press of the Settings window; auto-repeats are swallowed and never reach it.
        std::function<void(KeyPress press)> heard;
        /// The recording ended: cancelled, finished or replaced by another.
        std::function<void()> ended;
    };

    /// `monitor` must outlive the recorder.
    explicit SettingsKeyRecorder(KeyMonitor& monitor) : monitor_(monitor) {}
    SettingsKeyRecorder(const SettingsKeyRecorder&) = delete;
    SettingsKeyRecorder& operator=(const SettingsKeyRecorder&) = delete;

    /// Ends the running recording, then starts this one.
    void start(Recording recording);
    /// Ends the running recording, if any.
    void cancel();
    bool hasKeyMonitor() const { return subscription_.isActive(); }

private:
    KeyMonitor& monitor_;
    std::optional<Recording> current_;
    platform::Subscription subscription_;
};

} // namespace kestrova
