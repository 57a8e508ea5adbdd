#include "app/settings/SettingsKeyRecorder.hpp"

#include "app/settings/SettingsWindow.hpp"

namespace kestrova {

void SettingsKeyRecorder::start(Recording recording) {
    cancel();
    current_ = std::move(recording);
    // The subscription ends with the recorder, so the handler never outlives `this`.
    subscription_ = monitor_.addLocalKeyDownMonitor([this](const MonitoredKeyDown& event) {
        if (!current_ || event.window != SettingsWindow::windowID) {
            return false;
        }
        if (!event.press.isRepeat) {
            // A copy: the recording may end, and be replaced, while it hears the press.
            const std::function<void(KeyPress)> heard = current_->heard;
            heard(event.press);
        }
        return true;
    });
}

void SettingsKeyRecorder::cancel() {
    if (!current_) {
        return;
    }
    const std::function<void()> ended = std::move(current_->ended);
    current_.reset();
    subscription_.cancel();
    ended();
}

} // namespace kestrova
