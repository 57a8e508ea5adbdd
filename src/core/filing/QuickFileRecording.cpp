#include "core/filing/QuickFileRecording.hpp"

#include "core/keys/Keymap.hpp"
#include "core/filing/QuickFileRules.hpp"

namespace kestrova {

QuickFileRecording::QuickFileRecording(Target target, std::string name)
    : target(std::move(target)), name(std::move(name)) {}

std::string QuickFileRecording::prompt() const {
    if (recorder.pendingPrefix) {
        return *recorder.pendingPrefix + ", then the second key. Esc cancels.";
    }
    return "Press a key for " + name + ". Esc cancels.";
}

QuickFileRecording::Step QuickFileRecording::handle(const KeyInput& input,
                                                    const std::vector<QuickFile>& others) {
    if (input.character == Keymap::escape && input.modifiers.isEmpty()) {
        return Step::cancelled();
    }
    if (recorder.pendingPrefix && Keymap::isDelete(input)) {
        recorder.pendingPrefix.reset();
        refusal.reset();
        return Step::recording();
    }
    const BindingRecorder::Step step = recorder.record(input);
    if (step.as<BindingRecorder::Step::WaitingForSecondKey>()) {
        refusal.reset();
        return Step::recording();
    }
    if (const auto* refused = step.as<BindingRecorder::Step::Refused>()) {
        refusal = refused->refusal;
        return Step::recording();
    }
    const KeyBinding& key = step.as<BindingRecorder::Step::Recorded>()->binding;
    if (std::optional<BindingRefusal> refused = QuickFileRules::refusal(key, others)) {
        refusal = std::move(refused);
        return Step::recording();
    }
    return Step::finished(key);
}

} // namespace kestrova
