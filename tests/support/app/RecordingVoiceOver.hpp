/*
 * Notes VoiceOver calls in the journal and speaks nothing.
 */
#pragma once

#include "app/feedback/VoiceOverAssist.hpp"
#include "support/app/Journal.hpp"

#include <string>

namespace kestrova::fixtures {

class RecordingVoiceOver final : public VoiceOverAssist {
public:
    explicit RecordingVoiceOver(Journal& journal) : journal_(journal) {}
    void start() override { journal_.note("voiceOver.start"); }
    // The key is part of the line, so a test can tell which prefix was announced: "g" gives
    // "voiceOver.announcePrefix g".
    void announcePrefix(const std::string& key) override { journal_.note("voiceOver.announcePrefix " + key); }

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
