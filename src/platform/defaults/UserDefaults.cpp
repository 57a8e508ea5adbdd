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
    if (auto stop = std::exchange(stop_, nullptr)) {
        stop();
    }
}

} // namespace kestrova::platform
