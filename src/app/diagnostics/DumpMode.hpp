#pragma once

#include "engine/permissions/AccessibilityPermission.hpp"

#include <functional>
#include <string>

namespace kestrova {

class MailEngine;

/// The one-shot run that writes Mail's structure to a file and ends the process.
class DumpMode {
public:
    virtual ~DumpMode() = default;

    /// Runs the mode for the output `path`; `engine` makes the engine on first use. The mode ends
    /// the process itself.
    virtual void run(const std::string& path, AccessibilityPermission& permission,
                     const std::function<MailEngine&()>& engine) = 0;
};

} // namespace kestrova
