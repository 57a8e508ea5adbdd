/*
 * Turns each call to the ring panel into a journal line and draws nothing.
 */
#pragma once

#include "app/panels/SelectModeRingPanel.hpp"
#include "support/app/Journal.hpp"

#include <optional>

namespace kestrova::fixtures {

class RecordingRing final : public SelectModeRingPanel {
public:
    explicit RecordingRing(Journal& journal) : journal_(journal) {}
    void show(const std::optional<platform::AXRect>& frame) override {
        // A frame means show and an empty optional means hide; the frame's coordinates are not
        // noted.
        journal_.note(frame ? "ring.show" : "ring.hide");
    }

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
