// Cost of the snippet picker over a library of 1000 snippets with long bodies: opening the picker
// (sorting, folding and segmenting every body once), one keystroke, and the iCloud budget pass.

#include "core/snippets/SnippetPicker.hpp"
#include "core/sync/SnippetSyncState.hpp"

#include <benchmark/benchmark.h>
#include <random>
#include <string>
#include <vector>

namespace kestrova {
namespace {

const icu::Locale english("en_US");

const char* const words[] = {"meeting", "notes",  "quarterly", "report", "thanks", "follow",   "up",
                             "invoice", "team",   "update",    "Grüße",  "café",   "schedule", "review",
                             "budget",  "launch", "customer",  "reply",  "weekly", "draft",    "proposal",
                             "hiring",  "travel", "expenses",  "Ärger",  "résumé", "agenda",   "minutes"};

// Joins random words, putting each separator before its word: nothing before the first, a full
// stop and a new line where the index is a multiple of 12, a space otherwise. With 14 words the
// break falls between the twelfth and the thirteenth, and the text ends without a full stop.
std::string randomWords(std::minstd_rand& random, std::size_t count) {
    std::uniform_int_distribution<std::size_t> pick(0, std::size(words) - 1);
    std::string text;
    for (std::size_t index = 0; index < count; ++index) {
        text += (index == 0 ? "" : index % 12 == 0 ? ".\n" : " ") + std::string(words[pick(random)]);
    }
    return text;
}

/// 1000 snippets of two or three words each, with bodies of about 500 to 4000 characters.
const SnippetLibrary& benchLibrary() {
    // Built on the first call and shared from then on, so the benchmarks work on the same snippets
    // and the reference stays good to the program's end.
    static const SnippetLibrary library = [] {
        // The fixed seed makes runs repeatable. Each snippet draws its time, then its name, then
        // its body, and changing that order changes the whole library.
        std::minstd_rand random(2026);
        std::uniform_int_distribution<std::size_t> bodyWords(60, 500);
        // A spread of about 115 days, so creation times don't follow the index and sorting has
        // work to do.
        std::uniform_int_distribution<int> seconds(0, 10'000'000);
        SnippetLibrary built;
        for (int index = 0; index < 1000; ++index) {
            const double at = 1.7e9 + seconds(random);
            // An even index gets two words and an odd one three, then the index itself, which
            // keeps names distinct: number 7 has three words, a 7 and the stamp MAC-B.
            built.snippets.push_back(
                Snippet{.id = "ID-" + std::to_string(index),
                        .name = randomWords(random, 2 + index % 2) + " " + std::to_string(index),
                        .subject = "",
                        .body = randomWords(random, bodyWords(random)),
                        .created = at,
                        .stamp = {at, index % 3 == 0 ? "MAC-A" : "MAC-B"}});
        }
        return built;
    }();
    return library;
}

void SnippetPickerOpen(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(SnippetPicker(benchLibrary(), {"ID-3", "ID-7"}, english));
    }
}
BENCHMARK(SnippetPickerOpen)->Unit(benchmark::kMillisecond);

// The picker is made before the loop, which leaves one query's rows() and the release of its
// result as the timed work.
void SnippetPickerKeystroke(benchmark::State& state, const char* query) {
    const SnippetPicker picker(benchLibrary(), {"ID-3", "ID-7"}, english);
    std::size_t rows = 0;
    for (auto _ : state) {
        const std::vector<SnippetRow> found = picker.rows(query);
        rows = found.size();
        benchmark::DoNotOptimize(found.data());
    }
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK_CAPTURE(SnippetPickerKeystroke, empty, "")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SnippetPickerKeystroke, m, "m")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SnippetPickerKeystroke, meet, "meet")->Unit(benchmark::kMicrosecond);
// Names have at most three words and so no full stop; only a body can hold this text.
BENCHMARK_CAPTURE(SnippetPickerKeystroke, bodyOnly, "minutes.")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(SnippetPickerKeystroke, nowhere, "zqxw")->Unit(benchmark::kMicrosecond);

void SnippetUsage(benchmark::State& state) {
    SnippetSyncState sync{benchLibrary(), {}};
    std::set<std::string> inCloud;
    // The 500 even-numbered snippets count as in the cloud, beside 500 deletions whose ids match
    // no snippet in the library.
    for (int index = 0; index < 1000; index += 2) {
        inCloud.insert("ID-" + std::to_string(index));
        sync.deletions.emplace("GONE-" + std::to_string(index), SyncStamp{1.7e9, "MAC-A"});
    }
    std::size_t localOnly = 0;
    for (auto _ : state) {
        const SnippetSyncState::Usage usage = sync.usage(SnippetSyncState::budget, inCloud, 1024 - 12 - 16);
        localOnly = usage.localOnly.size();
        benchmark::DoNotOptimize(usage.used);
    }
    state.counters["localOnly"] = static_cast<double>(localOnly);
}
BENCHMARK(SnippetUsage)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrova
