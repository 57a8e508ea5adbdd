// Accessibility calls and time of each Select Mode step in the default simulated Mail's message
// list, and of a ring move and a toggle in the desktop program's: on the platform every call is a
// message to Mail, so the count is what the steps cost.

#include "engine/workflows/MailSelectModeActions.hpp"
#include "support/engine/MailActionsRig.hpp"

#include <benchmark/benchmark.h>
#include <functional>
#include <set>

namespace kestrova {
namespace {

/// The scenario's Mail with its newest message selected and a session on it.
struct SelectModeBench : MailActionsRig {
    MailSelectModeActions select{fake, scheduler, actions.navigation()};
    SelectMode mode;

    explicit SelectModeBench(const sim::MailScenario& scenario = sim::MailScenario::defaultMail()) {
        scripted = false;
        show(scenario);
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

void BM_SelectMode_MoveRing_Desktop(benchmark::State& state) {
    SelectModeBench bench(sim::MailScenario::desktopMail().mailingLists());
    // Down and up by turns, so the ring stays among the rows in view.
    int by = 1;
    bench.run(
        state,
        [&bench, &by] {
            const SelectModeStepResult step = bench.select.moveRing(bench.mode, by, bench.pid());
            bench.mode = std::get<SelectModeUpdate::On>(step.update.value).state;
            by = -by;
        },
        [] {});
}
BENCHMARK(BM_SelectMode_MoveRing_Desktop);

/// Toggles the row below the selected one into Mail's selection and out again, by turns.
void runToggles(benchmark::State& state, const sim::MailScenario& scenario) {
    SelectModeBench bench(scenario);
    // The ring moves there first, so that it knows the row it toggles.
    bench.mode =
        std::get<SelectModeUpdate::On>(bench.select.moveRing(bench.mode, 1, bench.pid()).update.value).state;
    bench.settle();
    bench.fake.clearCallLog();
    std::size_t kept = 0;
    bench.run(
        state,
        [&bench, &kept] {
            const SelectModeStepResult step = bench.select.toggle(bench.mode, bench.pid());
            if (const auto* on = std::get_if<SelectModeUpdate::On>(&step.update.value)) {
                bench.mode.selection = on->state.selection;
                ++kept;
            }
        },
        [] {});
    state.counters["kept"] =
        benchmark::Counter(static_cast<double>(kept), benchmark::Counter::kAvgIterations);
}

void BM_SelectMode_Toggle(benchmark::State& state) {
    runToggles(state, sim::MailScenario::defaultMail());
}
BENCHMARK(BM_SelectMode_Toggle);

void BM_SelectMode_Toggle_Desktop(benchmark::State& state) {
    runToggles(state, sim::MailScenario::desktopMail().mailingLists());
}
BENCHMARK(BM_SelectMode_Toggle_Desktop);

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
