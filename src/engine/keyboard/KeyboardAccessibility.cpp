/*
 * Keeps a VoiceOver flag up to date and reads the Slow Keys delay at each request. The constructor
 * takes the first VoiceOver reading, then subscribes; each later notice queues a fresh reading on
 * the main queue.
 */
#include "engine/keyboard/KeyboardAccessibility.hpp"

#include "core/keys/SlowKeys.hpp"

#include <algorithm>
#include <limits>

namespace kestrova {

KeyboardAccessibility::KeyboardAccessibility(platform::Workspace& workspace, platform::HIDSystem& hid,
                                             std::shared_ptr<platform::MainQueue> mainQueue)
    : workspace_(workspace), hid_(hid), voiceOverRunning_(workspace.isVoiceOverEnabled()),
      self_(std::make_shared<KeyboardAccessibility*>(this)) {
    std::weak_ptr<KeyboardAccessibility*> weak = self_;
    // The token is locked only once the queued work runs, so work that outlives this object finds
    // nothing and ends.
    voiceOverObservation_ = workspace_.observeVoiceOver([weak, mainQueue] {
        mainQueue->async([weak] {
            if (const auto self = weak.lock()) {
                (*self)->voiceOverRunning_ = (*self)->workspace_.isVoiceOverEnabled();
            }
        });
    });
}

Duration KeyboardAccessibility::slowKeysDelay() const {
    return Duration::seconds(SlowKeys::delay(readSlowKeysMilliseconds(hid_)));
}

std::optional<int> KeyboardAccessibility::readSlowKeysMilliseconds(platform::HIDSystem& hid) {
    const std::optional<PropertyList> parameters = hid.hidParameters();
    const PropertyList* delay = parameters ? parameters->find("HIDSlowKeysDelay") : nullptr;
    const std::optional<std::int64_t> milliseconds = delay != nullptr ? delay->integer() : std::nullopt;
    if (!milliseconds) {
        return std::nullopt;
    }
    constexpr std::int64_t most = std::numeric_limits<int>::max();
    constexpr std::int64_t least = std::numeric_limits<int>::min();
    // Clamped before narrowing, so a stored 3,000,000,000 becomes 2,147,483,647 instead of
    // wrapping to a negative number.
    return static_cast<int>(std::clamp(*milliseconds, least, most));
}

} // namespace kestrova
