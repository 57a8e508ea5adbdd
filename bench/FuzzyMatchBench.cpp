// Cost of fuzzy matching over a list of 2000 mailbox paths and the Command titles: preparing the
// list once, and one keystroke (the query's keys, then every candidate scored).

#include "MailboxPathsFixture.hpp"
#include "core/matching/FuzzyMatch.hpp"
#include "core/matching/MailboxSearch.hpp"

#include <benchmark/benchmark.h>

namespace kestrova {
namespace {

std::vector<FuzzyText> preparedFixture() {
    std::vector<FuzzyText> texts;
    for (const std::string& text : bench::fixtureTexts()) {
        texts.emplace_back(text);
    }
    return texts;
}

void FuzzyPrepareList(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(preparedFixture());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bench::fixtureTexts().size()));
}
BENCHMARK(FuzzyPrepareList)->Unit(benchmark::kMillisecond);

void FuzzyKeystroke(benchmark::State& state, const char* query) {
    const std::vector<FuzzyText> candidates = preparedFixture();
    int matches = 0;
    for (auto _ : state) {
        const std::vector<std::string> keys = FuzzyMatch::queryKeys(query);
        matches = 0;
        for (const FuzzyText& candidate : candidates) {
            const auto found = FuzzyMatch::score(keys, candidate);
            matches += found.has_value();
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(candidates.size()));
    state.counters["matches"] = matches;
}
BENCHMARK_CAPTURE(FuzzyKeystroke, short, "inb")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyKeystroke, medium, "gmail travel")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyKeystroke, long, "exchange acme receipts")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyKeystroke, nearlyAll, "a")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyKeystroke, none, "zzz")->Unit(benchmark::kMicrosecond);

void FuzzyMailboxSearchPrepare(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(MailboxSearch(bench::fixtureMailboxes()));
    }
}
BENCHMARK(FuzzyMailboxSearchPrepare)->Unit(benchmark::kMillisecond);

void FuzzyMailboxSearch(benchmark::State& state, const char* query) {
    const MailboxSearch search(bench::fixtureMailboxes());
    std::size_t matches = 0;
    for (auto _ : state) {
        const std::vector<MailboxMatch> results = search.results(query);
        matches = results.size();
        benchmark::DoNotOptimize(results);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(search.entries.size()));
    state.counters["matches"] = static_cast<double>(matches);
}
BENCHMARK_CAPTURE(FuzzyMailboxSearch, short, "inb")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyMailboxSearch, medium, "gmail travel")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyMailboxSearch, long, "exchange acme receipts")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyMailboxSearch, nearlyAll, "a")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FuzzyMailboxSearch, none, "zzz")->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kestrova
