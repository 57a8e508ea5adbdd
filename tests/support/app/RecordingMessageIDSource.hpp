#pragma once

#include "engine/mail/MessageIDSource.hpp"

#include <atomic>

namespace kestrova::fixtures {

/// Answers every read with `selection`, counting the reads.
class RecordingMessageIDSource final : public MessageIDSource {
public:
    MessageSelectionRead readSelection() override {
        ++reads;
        return selection;
    }

    MessageSelectionRead selection{MessageIDRead::failed(), std::nullopt};
    std::atomic<int> reads = 0;
};

} // namespace kestrova::fixtures
