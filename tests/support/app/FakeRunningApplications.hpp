#pragma once

#include "app/ports/RunningApplications.hpp"

#include <vector>

namespace kestrova::fixtures {

/// The running copies a test lists, answered for their bundle identifier in the listed order.
class FakeRunningApplications final : public RunningApplications {
public:
    std::vector<platform::RunningApplication> applications;

    std::vector<platform::RunningApplication> running(const std::string& bundleIdentifier) override {
        std::vector<platform::RunningApplication> found;
        for (const platform::RunningApplication& application : applications) {
            if (application.bundleIdentifier == bundleIdentifier) {
                found.push_back(application);
            }
        }
        return found;
    }
};

} // namespace kestrova::fixtures
