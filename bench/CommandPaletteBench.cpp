// Cost of one keystroke in the Command Palette: the 37 Commands, the actions and the 2000 fixture
// mailboxes as both the Go to and the filing lists: every candidate ranked, and the rows the list
// shows made.

#include "MailboxPathsFixture.hpp"
#include "core/keymap/EffectiveKeymap.hpp"
#include "core/palette/CommandPalette.hpp"

#include <algorithm>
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

/// Rows the palette's list shows at once; only these are made.
constexpr std::size_t shownRows = 12;

void FuzzyPaletteKeystroke(benchmark::State& state, const char* query) {
    const CommandPalette palette = fixturePalette();
    std::size_t rows = 0;
    for (auto _ : state) {
        const CommandPalette::Ranking ranking = palette.ranking(query);
        for (std::size_t row = 0; row < std::min(ranking.places.size(), shownRows); ++row) {
            benchmark::DoNotOptimize(palette.row(ranking, row));
        }
        rows = ranking.places.size();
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

/// Every row made, as a list that is not drawn row by row needs them.
void FuzzyPaletteAllRows(benchmark::State& state, const char* query) {
    const CommandPalette palette = fixturePalette();
    for (auto _ : state) {
        benchmark::DoNotOptimize(palette.rows(query));
    }
}
BENCHMARK_CAPTURE(FuzzyPaletteAllRows, empty, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyPaletteAllRows, typedKey, "e")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyPaletteAllRows, medium, "gmail travel")->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kestrova
