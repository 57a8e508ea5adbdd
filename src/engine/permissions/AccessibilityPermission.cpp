#include "engine/permissions/AccessibilityPermission.hpp"

namespace kestrova {

AccessibilityPermission::AccessibilityPermission(platform::Accessibility& ax, platform::ProcessRunner& runner,
                                                 std::shared_ptr<platform::MainQueue> mainQueue,
                                                 platform::ProcessIdentity identity)
    : ax_(ax), runner_(runner), mainQueue_(std::move(mainQueue)), identity_(std::move(identity)) {}

bool AccessibilityPermission::isTrusted() {
    return ax_.isProcessTrusted(false);
}

bool AccessibilityPermission::promptOnce() {
    return ax_.isProcessTrusted(true);
}

bool AccessibilityPermission::resetEntry() {
    if (!identity_.bundleIdentifier) {
        return false;
    }
    // The bundle identifier travels as one argument of its own: the tool never sees a shell line.
    const auto exit = runner_.run(resetTool, {"reset", "Accessibility", *identity_.bundleIdentifier});
    if (!exit) {
        return false;
    }
    promptOnce();
    return exit->status == 0;
}

void AccessibilityPermission::whenTrusted(Handler handler) {
    stopPolling();
    if (isTrusted() && handler()) {
        return;
    }
    // The timer belongs to this object, which stops it when it goes, so a tick never outlives it.
    timer_ = mainQueue_->scheduleRepeating(pollInterval, Duration(), [this, handler = std::move(handler)] {
        if (isTrusted() && handler()) {
            stopPolling();
        }
    });
}

void AccessibilityPermission::stopPolling() {
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

} // namespace kestrova
