// Cost of the snooze picker's work per keystroke: reading the typed text, and rebuilding the rows.

#include "core/snooze/SnoozeMenu.hpp"
#include "core/snooze/SnoozeParser.hpp"
#include "support/core/snooze/SnoozePhraseCorpus.hpp"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <string_view>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

namespace kestrova {
namespace {

/// Wednesday 6 March 2024, 14:15 in New York.
SnoozeClock benchClock() {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone("America/New_York"), icu::Locale("en_US"), status));
    return SnoozeClock(1709752500, *calendar, icu::Locale("en_US"));
}

const char* const phrases[] = {"2h",       "in 3 days",   "tomorrow 9am", "jan 20 6pm",
                               "fri at 3", "next monday", "xyz"};

/// Every phrase of the corpus once; the time per item is the time per phrase.
void snoozeParseCorpus(benchmark::State& state) {
    const SnoozeClock clock = benchClock();
    for (auto _ : state) {
        for (const auto& entry : testing::snoozePhraseCorpus) {
            benchmark::DoNotOptimize(SnoozeParser::parse(entry.phrase, clock));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(testing::snoozePhraseCorpus.size()));
}
BENCHMARK(snoozeParseCorpus)->Name("SnoozeParseCorpus")->Unit(benchmark::kMicrosecond);

void snoozeParsePhrase(benchmark::State& state) {
    const SnoozeClock clock = benchClock();
    const std::string phrase = phrases[state.range(0)];
    state.SetLabel(phrase);
    for (auto _ : state) {
        benchmark::DoNotOptimize(SnoozeParser::parse(phrase, clock));
    }
}
BENCHMARK(snoozeParsePhrase)->Name("SnoozeParsePhrase")->DenseRange(0, std::size(phrases) - 1);

/// The rows for the prefixes of a phrase typed letter by letter, one prefix an iteration, so the
/// time is per keystroke.
void snoozeMenuPerKeystroke(benchmark::State& state) {
    const SnoozeClock clock = benchClock();
    const std::string phrase = state.range(0) == 0 ? "tomorrow 9am" : "next week";
    state.SetLabel(phrase);
    std::size_t length = 0;
    for (auto _ : state) {
        const SnoozeMenu menu(std::string_view(phrase).substr(0, length), clock);
        benchmark::DoNotOptimize(menu.rows().data());
        length = length == phrase.size() ? 0 : length + 1;
    }
}
BENCHMARK(snoozeMenuPerKeystroke)
    ->Name("SnoozeMenuPerKeystroke")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace kestrova
