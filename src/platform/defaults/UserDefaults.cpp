/*
 * Passes an observation's stop function from handle to handle so that it runs at most once, and
 * builds the default `edit` from `synchronize`, `value` and `setValues`.
 */
#include "platform/defaults/UserDefaults.hpp"

#include <utility>

namespace kestrova::platform {

UserDefaults::Observation::Observation(Observation&& other) noexcept
    : stop_(std::exchange(other.stop_, nullptr)) {}

UserDefaults::Observation& UserDefaults::Observation::operator=(Observation&& other) noexcept {
    if (this != &other) {
        stop();
        stop_ = std::exchange(other.stop_, nullptr);
    }
    return *this;
}

void UserDefaults::Observation::stop() {
    // Emptied before the call, so a second `stop`, or the destructor after it, finds nothing to
    // run.
    if (auto stop = std::exchange(stop_, nullptr)) {
        stop();
    }
}

bool UserDefaults::edit(const Editor& editor) {
    // Storage no other process writes: nothing can come between the reading and the writing.
    synchronize();
    const Edit change = editor([this](const std::string& key) { return value(key); });
    // An empty edit succeeds without a write.
    return (change.values.empty() && change.removedKeys.empty()) ||
           setValues(change.values, change.removedKeys);
}

} // namespace kestrova::platform
