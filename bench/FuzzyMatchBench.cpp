// Cost of fuzzy matching over a list of 2000 mailbox paths and the Command titles: preparing the
// list once, and one keystroke (the query's keys, then every candidate scored). The mailbox
// search's keystroke ranks every mailbox and makes the matches of the rows a picker shows.

#include "MailboxPathsFixture.hpp"
#include "core/matching/FuzzyMatch.hpp"
#include "core/matching/MailboxSearch.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>

namespace kestrova {
namespace {

// Prepares one FuzzyText per fixture line, Command titles included. FuzzyPrepareList times this
// work, while FuzzyKeystroke does it before its loop.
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
    // Counts lines rather than whole lists, so the reported rate is per prepared text.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(bench::fixtureTexts().size()));
}
BENCHMARK(FuzzyPrepareList)->Unit(benchmark::kMillisecond);

void FuzzyKeystroke(benchmark::State& state, const char* query) {
    const std::vector<FuzzyText> candidates = preparedFixture();
    int matches = 0;
    for (auto _ : state) {
        // Inside the loop because each keystroke changes the query and has to pay for its keys
        // again.
        const FuzzyKeys keys = FuzzyKeys::of(query);
        // Reset for each keystroke, so the counter shows the matches of one pass and not a sum
        // that grows with the iteration count.
        matches = 0;
        for (const FuzzyText& candidate : candidates) {
            const auto found = FuzzyMatch::rank(keys, candidate);
            // A found rank adds 1 and an empty one adds 0, without a branch.
            matches += found.has_value();
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(candidates.size()));
    state.counters["matches"] = matches;
}
// The second argument only names the case in the report, as in FuzzyKeystroke/short; the third is
// passed on as the query.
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

/// Rows a picker shows at once; only these are made into matches.
constexpr std::size_t mailboxRowsShown = 10;

void FuzzyMailboxSearch(benchmark::State& state, const char* query) {
    // Built before the loop, since FuzzyMailboxSearchPrepare times that part separately.
    const MailboxSearch search(bench::fixtureMailboxes());
    std::size_t matches = 0;
    for (auto _ : state) {
        const FuzzyKeys keys = FuzzyKeys::of(query);
        const std::vector<MailboxSearch::Ranked> ranked = search.ranked(keys);
        // Ranking covers the whole list, but matches are made for the first rows only: 500 ranked
        // mailboxes give 10 matches, 3 give 3, and none skips the loop.
        for (std::size_t row = 0; row < std::min(ranked.size(), mailboxRowsShown); ++row) {
            benchmark::DoNotOptimize(search.match(keys, ranked[row]));
        }
        // The full number ranked, not the number of rows made into matches.
        matches = ranked.size();
    }
    // Counts the entries searched, which come from the mailbox lines alone, so this rate is taken
    // over a different list than FuzzyKeystroke's.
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
