/*
 * Brings both kinds of recording to the same pair of lines, so what draws them need not know which
 * kind runs; without a refusal there is no second line.
 */
#include "app/settings/RecordingLine.hpp"

#include "core/keys/BindingRefusalMessage.hpp"

namespace kestrova {

namespace {

std::optional<std::string> refusalText(const std::optional<BindingRefusal>& refusal) {
    return refusal ? std::optional(message(*refusal)) : std::nullopt;
}

} // namespace

RecordingLine RecordingLine::of(const KeymapRecording& recording) {
    return {recording.prompt(), refusalText(recording.refusal)};
}

RecordingLine RecordingLine::of(const QuickFileRecording& recording) {
    return {recording.prompt(), refusalText(recording.refusal)};
}

} // namespace kestrova
