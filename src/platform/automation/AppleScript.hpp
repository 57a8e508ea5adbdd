#pragma once

// The AppleScript port. It offers two operations only: running a fixed source text, and calling a
// handler of a compiled script with parameters. Data from Mail or the user is passed as
// parameters, never written into a script's text.

#include "platform/automation/AppleEventDescriptor.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrova::platform {

/// A script that failed: the error number when the script machinery gave one.
struct AppleScriptError {
    std::optional<std::int64_t> number;
    std::string message{};
    bool operator==(const AppleScriptError&) const = default;
};

using AppleScriptReply = std::variant<AppleEventDescriptor, AppleScriptError>;

class AppleScript {
public:
    virtual ~AppleScript() = default;

    /// Compiles and runs `source` on the calling thread, waiting for its reply.
    virtual AppleScriptReply run(const std::string& source) = 0;
    /// Compiles `source` and calls its handler `handler` with `parameters`.
    virtual AppleScriptReply callHandler(const std::string& source, const std::string& handler,
                                         const std::vector<AppleEventDescriptor>& parameters) = 0;
};

} // namespace kestrova::platform
