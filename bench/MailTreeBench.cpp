// What one change of the simulated Mail costs, over the desktop program's Mail: from the model's
// change to the Accessibility tree showing it, with every listener the program has. Mail answers
// in microseconds, so a stand-in that pays for its whole tree on each change turns a busy
// machine's delays into Command failures.

#include "sim/mail/MailScenario.hpp"
#include "sim/mail/MailTree.hpp"
#include "support/engine/SimulatedMailWorld.hpp"

#include <benchmark/benchmark.h>
#include <string>

namespace kestrova {
namespace {

/// The desktop program's Mail, its inbox shown at the top.
struct DesktopMailBench : fixtures::SimulatedMailWorld {
    DesktopMailBench() : SimulatedMailWorld(sim::MailScenario::desktopMail().mailingLists()) {
        scheduler.runUntilIdle();
    }

    /// The Message-ID of the list's row at `index`.
    std::string row(std::size_t index) const {
        const sim::MailState state = mail.model().state();
        const auto& viewer = std::get<sim::MailViewer>(state.window(sim::MailScenario::viewer)->content);
        return state.rowsOf(viewer).at(index)->messageId;
    }
    platform::AXElement rowElement(const std::string& messageId) const {
        const std::string key = sim::MailTree::windowKey(sim::MailScenario::viewer) + "/row/" + messageId;
        return fake.element(mail.facade().node(key).value_or(0));
    }
};

void BM_MailTree_NoChange(benchmark::State& state) {
    DesktopMailBench bench;
    for (auto _ : state) {
        bench.mail.model().change([](sim::MailState&) {});
    }
}
BENCHMARK(BM_MailTree_NoChange)->Unit(benchmark::kMicrosecond);

void BM_MailTree_OneRowChange(benchmark::State& state) {
    DesktopMailBench bench;
    const std::string messageId = bench.row(2);
    bool read = bench.mail.model().state().message(messageId)->read;
    for (auto _ : state) {
        read = !read;
        bench.mail.model().setRead(messageId, read);
    }
}
BENCHMARK(BM_MailTree_OneRowChange)->Unit(benchmark::kMicrosecond);

void BM_MailTree_ScrollToRowInView(benchmark::State& state) {
    DesktopMailBench bench;
    const platform::AXElement row = bench.rowElement(bench.row(1));
    std::size_t calls = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.fake.performAction(row, "AXScrollToVisible"));
        state.PauseTiming();
        calls += bench.fake.callLog().size();
        bench.fake.clearCallLog();
        state.ResumeTiming();
    }
    state.counters["axCalls"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MailTree_ScrollToRowInView)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kestrova
