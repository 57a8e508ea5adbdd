#pragma once

// Two simulated machines whose key-value stores are the program's own folder store, each over a
// folder of its own, carried between them by a stand-in file-sync engine.

#include "engine/identity/MacIdentity.hpp"
#include "engine/sync/SettingsSync.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"
#include "support/engine/SyncMachines.hpp"
#include "support/platform/FakeFileSyncEngine.hpp"

#include <array>
#include <filesystem>
#include <memory>

namespace kestrova {

class FolderSyncMachines {
public:
    /// The machines "A" and "B", their folders `folder`/a and `folder`/b.
    FolderSyncMachines(const std::filesystem::path& folder, FakeFileSyncEngine::Conflicts conflicts)
        : engine(folder / "a" / "cloud", folder / "b" / "cloud", conflicts), trees_{folder / "a" / "cloud",
                                                                                    folder / "b" / "cloud"} {
        for (const std::size_t index : {0u, 1u}) {
            const std::filesystem::path cloud = folder / (index == 0 ? "a" : "b") / "cloud";
            auto machine = std::make_unique<SyncMachine>(
                index == 0 ? "A" : "B", scheduler_, sim::FakeCloudServer::make(), SyncMachine::Options{});
            machine->connectCloud = [this, index, cloud, &made = *machine] {
                auto store = platform::DirectoryCloudStore::make(
                    cloud, MacIdentity::macID(*made.defaults), made.clock, scheduler_->mainQueue(), made.log,
                    SettingsSync::keyRank, SettingsSync::holdsValue);
                stores_[index] = store;
                return store;
            };
            machines_[index] = std::move(machine);
        }
    }

    SyncMachine& a() { return *machines_[0]; }
    SyncMachine& b() { return *machines_[1]; }

    /// Runs the machines and the engine in turn until the engine has nothing to carry; false when
    /// it still has after many runs. Each store reads its folder after each run, so that every
    /// change carried is reported before the machines run again.
    bool settle() {
        for (int round = 0; round < 100; ++round) {
            if (runOnce() == 0) {
                return true;
            }
        }
        return false;
    }
    /// Runs the machines, then the engine once, then has each store read its folder; answers how
    /// many files the engine carried.
    std::size_t runOnce() {
        scheduler_->runUntilIdle();
        const std::size_t carried = engine.run();
        for (const auto& weak : stores_) {
            if (const auto store = weak.lock()) {
                store->synchronize();
            }
        }
        return carried;
    }
    /// Lets `seconds` pass on every machine's clock.
    void sleep(double seconds) { scheduler_->sleep(seconds); }
    /// The copy of the folder of "A" (0) or "B" (1).
    const std::filesystem::path& tree(std::size_t index) const { return trees_[index]; }

    FakeFileSyncEngine engine;

private:
    std::array<std::filesystem::path, 2> trees_;
    std::shared_ptr<sim::SimScheduler> scheduler_ = std::make_shared<sim::SimScheduler>();
    std::array<std::unique_ptr<SyncMachine>, 2> machines_;
    std::array<std::weak_ptr<platform::DirectoryCloudStore>, 2> stores_;
};

} // namespace kestrova
