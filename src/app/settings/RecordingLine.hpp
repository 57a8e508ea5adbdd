#pragma once

#include "core/filing/QuickFileRecording.hpp"
#include "core/panes/KeymapRecording.hpp"

#include <optional>
#include <string>

namespace kestrova {

/// The lines under a row while its key is recorded: the prompt, and why the last key was refused.
struct RecordingLine {
    std::string prompt{};
    /// Shown in orange under the prompt; the recording goes on.
    std::optional<std::string> refusal{};

    static RecordingLine of(const KeymapRecording& recording);
    static RecordingLine of(const QuickFileRecording& recording);

    bool operator==(const RecordingLine&) const = default;
};

} // namespace kestrova
