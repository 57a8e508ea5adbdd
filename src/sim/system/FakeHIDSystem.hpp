/*
 * Holds one optional property list under a mutex, so that a test may replace it while other
 * threads read; each reader gets its own copy, unaffected by later changes.
 */
#pragma once

#include "platform/system/HIDSystem.hpp"

#include <mutex>

namespace kestrova::sim {

/// HID parameters a test sets; none at first.
class FakeHIDSystem final : public platform::HIDSystem {
public:
    void setHIDParameters(std::optional<PropertyList> parameters) {
        std::lock_guard lock(mutex_);
        parameters_ = std::move(parameters);
    }
    std::optional<PropertyList> hidParameters() override {
        std::lock_guard lock(mutex_);
        return parameters_;
    }

private:
    std::mutex mutex_;
    std::optional<PropertyList> parameters_;
};

} // namespace kestrova::sim
