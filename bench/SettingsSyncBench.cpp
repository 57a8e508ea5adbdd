// One upload pass of the sync service over about a thousand snippets on the fake key-value store:
// what every local snippet edit costs, with the store's reads and writes per pass.

#include "engine/settings/SettingsStore.hpp"
#include "engine/snippets/SnippetStore.hpp"
#include "engine/sync/SettingsSync.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "sim/cloud/FakeCloudServer.hpp"
#include "sim/cloud/FakeCloudStore.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <memory>

namespace kestrova {
namespace {

void BM_UploadSnippetsPass(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    PropertyList::Array library;
    for (int index = 0; index < count; ++index) {
        // The index fills the first eight digits, so every id is distinct and equally long: 42
        // gives 00000042-0000-4000-8000-000000000000.
        const std::string id = fmt::format("{:08}-0000-4000-8000-000000000000", index);
        library.push_back(Snippet{
            .id = id,
            .name = fmt::format("Snippet {}", index),
            .subject = "",
            .body = fmt::format("Thanks for your note about {}; I'll reply this week.", index),
            .created = 1000.0 + index,
            .stamp = {1000.0 + index,
                      "M"}}.propertyList());
    }
    const auto scheduler = std::make_shared<sim::SimScheduler>();
    const auto server = sim::FakeCloudServer::make();
    // The snippets and the sync switch go in before the stores are made over these defaults, so
    // the sync service starts with a full library.
    const auto defaults = std::make_shared<platform::InMemoryUserDefaults>(
        PropertyList::Dictionary{{"KestrovaSnippets", library}, {"KestrovaICloudSync", true}});
    const auto settings = SettingsStore::make(defaults, scheduler->mainQueue());
    const auto snippets =
        SnippetStore::make(defaults, scheduler, scheduler->mainQueue(), [] { return "new"; });
    // Declared out here because the connecting callback captures by reference and leaves its store
    // in it; the pointer is null until that callback has run, so the counters can be read only
    // after that.
    std::shared_ptr<sim::FakeCloudStore> cloud;
    const auto sync = SettingsSync::make(
        settings, defaults, scheduler, scheduler->mainQueue(), true, snippets,
        [&] {
            cloud = server->connect(scheduler->mainQueue());
            return cloud;
        },
        nullptr);
    sync->start();
    // Readings taken after start() keep its own traffic out of the averages: 5 writes here and 25
    // after 10 passes give 2 a pass.
    const std::size_t reads = cloud->reads();
    const std::size_t writes = cloud->writes();
    // No snippet is edited between passes, so each uploads the same library, and those after the
    // first meet the store as the pass before left it.
    for (auto _ : state) {
        sync->uploadSnippets();
    }
    const auto passes = static_cast<double>(state.iterations());
    state.counters["cloudReads"] = static_cast<double>(cloud->reads() - reads) / passes;
    state.counters["cloudWrites"] = static_cast<double>(cloud->writes() - writes) / passes;
}
BENCHMARK(BM_UploadSnippetsPass)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrova
