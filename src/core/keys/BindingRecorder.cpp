/*
 * Turns key presses, one at a time, into a finished binding, a refusal or a wait for a second key.
 * The state kept between presses is pendingPrefix, which record and timeOut both empty before
 * deciding anything, so a refused press leaves no old prefix behind. Special keys are handled
 * first, then modifiers, then the typed character. A binding made from typed characters must also
 * survive the storage check.
 */
#include "core/keys/BindingRecorder.hpp"

#include "core/keys/KeyChord.hpp"
#include "core/keys/Keymap.hpp"

#include <utility>

namespace kestrova {
namespace {

using R = BindingRefusal;

std::optional<KeyBinding> specialBinding(const std::string& character) {
    if (character == KeyChord::returnKey) {
        return KeyBinding::returnKey();
    }
    if (character == Keymap::escape) {
        return KeyBinding::escapeKey();
    }
    return std::nullopt;
}

BindingRecorder::Step recordedIfStorable(KeyBinding binding) {
    if (std::optional<BindingRefusal> refused = binding.storageRefusal()) {
        return BindingRecorder::Step::refused(std::move(*refused));
    }
    return BindingRecorder::Step::recorded(std::move(binding));
}

} // namespace

BindingRecorder::Step BindingRecorder::record(const KeyInput& input) {
    const std::optional<std::string> prefix = std::exchange(pendingPrefix, std::nullopt);
    if (std::optional<KeyBinding> special = specialBinding(input.character)) {
        // After "g", pressing Return is refused as "g" alone, and the press after that starts
        // afresh.
        if (prefix) {
            return Step::refused(R{R::PrefixAlone{*prefix}});
        }
        if (!input.modifiers.isEmpty()) {
            return Step::refused(R{R::Modified{}});
        }
        return Step::recorded(std::move(*special));
    }
    if (!Keymap::isUnmodified(input)) {
        return Step::refused(R{R::Modified{}});
    }
    if (std::optional<BindingRefusal> refused = KeyBinding::refusal(input.character)) {
        return Step::refused(std::move(*refused));
    }
    // Tested before the prefix check below, so "g" pressed twice records the sequence "g g"
    // instead of waiting again.
    if (prefix) {
        return recordedIfStorable(KeyBinding::sequence(*prefix, input.character));
    }
    if (KeyBinding::isPrefixKey(input.character)) {
        pendingPrefix = input.character;
        return Step::waitingForSecondKey(input.character);
    }
    return recordedIfStorable(KeyBinding::key(input.character));
}

std::optional<BindingRecorder::Step> BindingRecorder::timeOut() {
    // Emptying the prefix here makes a second call in a row return nothing.
    const std::optional<std::string> prefix = std::exchange(pendingPrefix, std::nullopt);
    if (!prefix) {
        return std::nullopt;
    }
    return Step::refused(R{R::PrefixAlone{*prefix}});
}

std::optional<KeyBinding> BindingRecorder::record(const KeyInput& input,
                                                  std::optional<BindingRefusal>& refusal) {
    Step step = record(input);
    if (step.as<Step::WaitingForSecondKey>()) {
        refusal.reset();
        return std::nullopt;
    }
    if (auto* refused = std::get_if<Step::Refused>(&step.value)) {
        refusal = std::move(refused->refusal);
        return std::nullopt;
    }
    // Both other cases have returned, so std::get finds a Recorded step. `refusal` keeps its
    // earlier value on this path.
    return std::move(std::get<Step::Recorded>(step.value).binding);
}

} // namespace kestrova
