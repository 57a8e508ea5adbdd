#pragma once

// The running copies of an application, found by bundle identifier. Kept apart from the
// workspace, which speaks for Mail's world, because the copies of this program register
// themselves where the program runs.

#include "platform/workspace/Workspace.hpp"

#include <string>
#include <vector>

namespace kestrova {

class RunningApplications {
public:
    virtual ~RunningApplications() = default;

    /// The running applications with `bundleIdentifier`, in the order the system lists them; a
    /// copy that is ending may be listed as terminated.
    virtual std::vector<platform::RunningApplication> running(const std::string& bundleIdentifier) = 0;
};

} // namespace kestrova
