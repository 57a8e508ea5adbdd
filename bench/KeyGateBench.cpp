// Cost per key of the key gate's decision on its three most frequent routes.

#include "core/gate/GateInputs.hpp"
#include "core/gate/KeyGate.hpp"
#include "core/keymap/EffectiveKeymap.hpp"

#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace kestrova {
namespace {

FocusSnapshot messageListFocus() {
    FocusSnapshot snapshot;
    snapshot.role = "AXTable";
    snapshot.identifier = "Mail.messageList";
    snapshot.ancestorWalkReachedWindow = true;
    snapshot.windowRole = "AXWindow";
    snapshot.windowSubrole = "AXStandardWindow";
    snapshot.windowHasMessageList = true;
    return snapshot;
}

/// Mail in front with focus in its message list; the Accessibility facts answer at once, so only
/// the gate's own work (and copying the focus snapshot) is measured.
GateInputs listInputs() {
    GateInputs inputs;
    inputs.isEnabled = true;
    inputs.mailIsFrontmost = true;
    inputs.eventAge = 0.001;
    inputs.keymap = std::make_shared<const EffectiveKeymap>(EffectiveKeymap::gmail());
    inputs.mailOwnsKeyboardFocus = [] { return true; };
    inputs.focusedWindowChangedSinceCommand = [] { return false; };
    inputs.focus = [snapshot = messageListFocus()] { return std::optional(snapshot); };
    inputs.messagesShown = [] { return std::optional(1); };
    inputs.selectedMessageCount = [] { return std::optional(1); };
    return inputs;
}

constexpr std::uint16_t keyC = 8, keyG = 5, keyI = 34, keyJ = 38;

/// A ⌘-shortcut of Mail's own (⌘C): passes without asking Mail anything.
void keyDownPassRoute(benchmark::State& state) {
    KeyGate gate([] { return 100.0; });
    const GateInputs inputs = listInputs();
    const KeyInput copy{"c", Modifiers::command, false};
    for (auto _ : state) {
        benchmark::DoNotOptimize(gate.keyDown(keyC, copy, inputs));
        gate.keyUp(keyC);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(keyDownPassRoute);

/// "j" runs `next`: the focus test, a ticket, then the engine's finish.
void keyDownCommandRoute(benchmark::State& state) {
    KeyGate gate([] { return 100.0; });
    const GateInputs inputs = listInputs();
    const KeyInput j{"j", {}, false};
    for (auto _ : state) {
        const GateVerdict verdict = gate.keyDown(keyJ, j, inputs);
        gate.finish(*verdict.ticket(), true);
        gate.keyUp(keyJ);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(keyDownCommandRoute);

/// "g" then "i" runs `goToInbox`: a prefix wait, then its second key; two keys per iteration.
void keyDownPrefixRoute(benchmark::State& state) {
    KeyGate gate([] { return 100.0; });
    const GateInputs inputs = listInputs();
    const KeyInput g{"g", {}, false};
    const KeyInput i{"i", {}, false};
    for (auto _ : state) {
        benchmark::DoNotOptimize(gate.keyDown(keyG, g, inputs));
        gate.keyUp(keyG);
        const GateVerdict verdict = gate.keyDown(keyI, i, inputs);
        gate.finish(*verdict.ticket(), true);
        gate.keyUp(keyI);
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(keyDownPrefixRoute);

} // namespace
} // namespace kestrova
