#pragma once

// One script made from a source text: compiled once, then sent any number of Apple events, such as
// calls of its handlers. Used by one thread at a time.

#include "platform/automation/AppleEvent.hpp"
#include "platform/automation/AppleScript.hpp"

namespace kestrova::platform {

class ScriptObject {
public:
    virtual ~ScriptObject() = default;

    /// Compiles the source; false when it does not compile, and a later call tries again.
    virtual bool compile() = 0;
    /// Runs `event` in the compiled script on the calling thread, waiting for its reply.
    virtual AppleScriptReply execute(const AppleEvent& event) = 0;
};

} // namespace kestrova::platform
