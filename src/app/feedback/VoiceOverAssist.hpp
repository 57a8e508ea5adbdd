#pragma once

namespace kestrova {

/// Help for VoiceOver users, as the application delegate uses it.
class VoiceOverAssist {
public:
    virtual ~VoiceOverAssist() = default;

    /// Observes whether VoiceOver runs, then evaluates the state once.
    virtual void start() = 0;
};

} // namespace kestrova
