#pragma once

// The AppleScript port. It offers two operations only: running a fixed source text, and making a
// script object of one whose handlers are then called with parameters. Data from Mail or the user
// is passed as parameters, never written into a script's text.

#include "platform/automation/AppleEventDescriptor.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace kestrova::platform {

/// A script that failed: the error number when the script machinery gave one.
struct AppleScriptError {
    std::optional<std::int64_t> number;
    std::string message{};
    bool operator==(const AppleScriptError&) const = default;
};

using AppleScriptReply = std::variant<AppleEventDescriptor, AppleScriptError>;

class ScriptObject;

class AppleScript {
public:
    virtual ~AppleScript() = default;

    /// Compiles and runs `source` on the calling thread, waiting for its reply.
    virtual AppleScriptReply run(const std::string& source) = 0;
    /// The script object of `source`, not compiled yet; nothing when the source is refused.
    virtual std::unique_ptr<ScriptObject> makeScript(const std::string& source) = 0;
};

} // namespace kestrova::platform
