// Accessibility calls and time of each Select Mode step in the default simulated Mail's message
// list: on the platform every call is a message to Mail, so the count is what the steps cost.

#include "engine/workflows/MailSelectModeActions.hpp"
#include "support/engine/MailActionsRig.hpp"

#include <benchmark/benchmark.h>
#include <functional>
#include <set>

namespace kestrova {
namespace {

/// The default Mail with its newest message selected and a session on it.
struct SelectModeBench : MailActionsRig {
    MailSelectModeActions select{fake, scheduler, actions.navigation()};
    SelectMode mode;

    SelectModeBench() {
        scripted = false;
        show(sim::MailScenario::defaultMail());
        mode = started();
        fake.clearCallLog();
    }
    SelectMode started() {
        const SelectModeStepResult step = select.start(CommandContext::messageList, pid());
        settle();
        return std::get<SelectModeUpdate::On>(step.update.value).state;
    }

    /// Times `step` alone and counts its calls; `reset` runs untimed after each.
    void run(benchmark::State& state, const std::function<void()>& step, const std::function<void()>& reset) {
        std::size_t calls = 0;
        for (auto _ : state) {
            step();
            state.PauseTiming();
            calls += fake.callLog().size();
            settle();
            reset();
            fake.clearCallLog();
            state.ResumeTiming();
        }
        state.counters["axCallsPerStep"] =
            benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
    }
};

void BM_SelectMode_Start(benchmark::State& state) {
    SelectModeBench bench;
    bench.run(
        state,
        [&bench] { benchmark::DoNotOptimize(bench.select.start(CommandContext::messageList, bench.pid())); },
        [] {});
}
BENCHMARK(BM_SelectMode_Start);

void BM_SelectMode_MoveRing(benchmark::State& state) {
    SelectModeBench bench;
    bench.run(
        state, [&bench] { benchmark::DoNotOptimize(bench.select.moveRing(bench.mode, 1, bench.pid())); },
        [] {});
}
BENCHMARK(BM_SelectMode_MoveRing);

void BM_SelectMode_Toggle(benchmark::State& state) {
    SelectModeBench bench;
    // Each toggle adds the row below the ring and the next takes it away again.
    bench.mode.ring += 1;
    bench.run(
        state,
        [&bench] {
            const SelectModeStepResult step = bench.select.toggle(bench.mode, bench.pid());
            if (const auto* on = std::get_if<SelectModeUpdate::On>(&step.update.value)) {
                bench.mode.selection = on->state.selection;
            }
        },
        [] {});
}
BENCHMARK(BM_SelectMode_Toggle);

void BM_SelectMode_RingFrame(benchmark::State& state) {
    SelectModeBench bench;
    bench.run(
        state, [&bench] { benchmark::DoNotOptimize(bench.select.ringFrame(bench.mode.ring, bench.pid())); },
        [] {});
}
BENCHMARK(BM_SelectMode_RingFrame);

void BM_SelectMode_Open(benchmark::State& state) {
    SelectModeBench bench;
    // Opening shows the message in a window of its own; a fresh Mail and session follow each.
    bench.run(
        state, [&bench] { benchmark::DoNotOptimize(bench.select.open(bench.mode, bench.pid())); },
        [&bench] {
            bench.show(sim::MailScenario::defaultMail());
            bench.mode = bench.started();
        });
}
BENCHMARK(BM_SelectMode_Open);

} // namespace
} // namespace kestrova
