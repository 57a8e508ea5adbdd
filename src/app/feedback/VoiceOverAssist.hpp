#pragma once

#include <string>

namespace kestrova {

/// Help for VoiceOver users, as the application delegate uses it.
class VoiceOverAssist {
public:
    virtual ~VoiceOverAssist() = default;

    /// Observes whether VoiceOver runs, then evaluates the state once.
    virtual void start() = 0;
    /// Tells a VoiceOver user which prefix key waits for its second key.
    virtual void announcePrefix(const std::string& key) = 0;
};

} // namespace kestrova
