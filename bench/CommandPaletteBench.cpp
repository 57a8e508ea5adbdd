// Cost of one keystroke in the Command Palette: the 37 Commands, the actions and the 2000 fixture
// mailboxes as both the Go to and the filing lists.

#include "MailboxPathsFixture.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/palette/CommandPalette.hpp"

#include <benchmark/benchmark.h>

namespace kestrova {
namespace {

CommandPalette fixturePalette() {
    return CommandPalette(EffectiveKeymap::gmail(), nullptr, bench::fixtureMailboxes(),
                          bench::fixtureMailboxes(), {});
}

void FuzzyPalettePrepare(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixturePalette());
    }
}
BENCHMARK(FuzzyPalettePrepare)->Unit(benchmark::kMillisecond);

void FuzzyPaletteKeystroke(benchmark::State& state, const char* query) {
    const CommandPalette palette = fixturePalette();
    std::size_t rows = 0;
    for (auto _ : state) {
        const std::vector<PaletteRow> shown = palette.rows(query);
        rows = shown.size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK_CAPTURE(FuzzyPaletteKeystroke, empty, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyPaletteKeystroke, typedKey, "e")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyPaletteKeystroke, short, "inb")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyPaletteKeystroke, medium, "gmail travel")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyPaletteKeystroke, long, "exchange acme receipts")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyPaletteKeystroke, moveMode, "move inb")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyPaletteKeystroke, none, "zzz")->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kestrova
