/*
 * Takes each press through cancelling, dropping a prefix, the recorder and the filing rules, in
 * that order, and keeps recording until a key passes them all or Escape ends it.
 */
#include "core/filing/QuickFileRecording.hpp"

#include "core/filing/QuickFileRules.hpp"
#include "core/keys/Keymap.hpp"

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
    // This check has to precede the recorder, which would otherwise receive Delete as the second
    // key. Without a waiting prefix, Delete goes on to the recorder like other presses.
    if (recorder.pendingPrefix && Keymap::isDelete(input)) {
        recorder.pendingPrefix.reset();
        refusal.reset();
        return Step::recording();
    }
    std::optional<KeyBinding> key = recorder.record(input, refusal);
    if (!key) {
        return Step::recording();
    }
    if (std::optional<BindingRefusal> refused = QuickFileRules::refusal(*key, others)) {
        refusal = std::move(refused);
        return Step::recording();
    }
    return Step::finished(std::move(*key));
}

} // namespace kestrova
