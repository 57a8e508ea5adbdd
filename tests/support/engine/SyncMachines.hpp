#pragma once

// Simulated machines that sync through one fake key-value server on one virtual clock: each has its
// own defaults, settings store, snippet store and sync service, and may run its clock ahead or
// behind the others.

#include "engine/identity/MacIdentity.hpp"
#include "engine/settings/SettingsStore.hpp"
#include "engine/snippets/SnippetStore.hpp"
#include "engine/sync/SettingsSync.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "sim/cloud/FakeCloudServer.hpp"
#include "sim/cloud/FakeCloudStore.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/platform/RefusingUserDefaults.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {

/// The shared virtual clock, moved by a fixed offset.
class FakeOffsetClock final : public platform::Clock {
public:
    FakeOffsetClock(std::shared_ptr<sim::SimScheduler> scheduler, double offset)
        : scheduler_(std::move(scheduler)), offset_(offset) {}
    platform::AbsoluteTime now() const override { return scheduler_->now() + offset_; }
    platform::Uptime uptime() const override { return scheduler_->uptime(); }
    void sleep(double seconds) override { scheduler_->sleep(seconds); }
    /// Sets the clock right, or wrong.
    void setOffset(double offset) { offset_ = offset; }

private:
    std::shared_ptr<sim::SimScheduler> scheduler_;
    double offset_;
};

class SyncMachine {
public:
    struct Options {
        double clockOffset = 0;
        PropertyList::Dictionary stored;
        bool available = true;
    };

    SyncMachine(std::string name, std::shared_ptr<sim::SimScheduler> scheduler,
                std::shared_ptr<sim::FakeCloudServer> server, Options options)
        : name(std::move(name)), scheduler_(std::move(scheduler)), server_(std::move(server)),
          clock(std::make_shared<FakeOffsetClock>(scheduler_, options.clockOffset)) {
        if (!options.stored.contains("KestrovaSyncLedger")) {
            options.stored["KestrovaSyncLedger"] =
                PropertyList::Dictionary{{"mac", this->name}, {"stamps", PropertyList::Dictionary{}}};
        }
        defaults = std::make_shared<platform::InMemoryUserDefaults>(std::move(options.stored));
        storage = std::make_shared<fixtures::RefusingUserDefaults>(defaults);
        available_ = options.available;
        open();
    }
    SyncMachine(const SyncMachine&) = delete;
    SyncMachine& operator=(const SyncMachine&) = delete;

    /// Stops the program at once, as a kill does: what it has stored stays, nothing else is done.
    void kill() {
        sync.reset();
        snippets.reset();
        settings.reset();
        cloud.reset();
    }
    /// Stops the program right after it saved `change` to the settings, before it could stamp it.
    void killAfterSaving(const std::function<void(KestrovaSettings&)>& change) {
        kill();
        SettingsStore::make(storage, scheduler_->mainQueue())->update(change);
        storage->writtenAt = now();
    }
    /// Starts the program again over what it stored, with its clock moved by `clockOffset`.
    void start(double clockOffset) {
        clock->setOffset(clockOffset);
        open();
        sync->start();
    }

    void edit(const std::function<void(KestrovaSettings&)>& change) { settings->update(change); }
    /// Moves the first filing shortcut to `mailbox`, stamped as the Settings window stamps a change.
    void moveFirstQuickFile(std::vector<std::string> mailbox) {
        edit([&](KestrovaSettings& record) {
            QuickFile edited = record.quickFiles.at(0);
            edited.mailbox = std::move(mailbox);
            edited.stamp = MacIdentity::stamp(&edited.stamp, now(), *defaults);
            record.putQuickFile(edited);
        });
    }
    double now() const { return clock->wallDate(); }
    SyncStamp stamp() const { return {now(), name}; }

    std::string name;

private:
    void open() {
        const auto mainQueue = scheduler_->mainQueue();
        settings = SettingsStore::make(storage, mainQueue);
        snippets = SnippetStore::make(storage, clock, mainQueue,
                                      [this] { return this->name + "-" + std::to_string(++idCount_); });
        sync = SettingsSync::make(
            settings, storage, clock, mainQueue, available_, snippets,
            [this]() -> std::shared_ptr<platform::CloudKeyValueStore> {
                if (connectCloud) {
                    return connectCloud();
                }
                cloud = server_->connect(scheduler_->mainQueue(), switches);
                return cloud;
            },
            log);
        settings->setOnChange([this](const KestrovaSettings& record) { sync->settingsChanged(record); });
        sync->setOnStatusChange([this](const SyncStatus& status) { statuses.push_back(status); });
    }

    std::shared_ptr<sim::SimScheduler> scheduler_;
    std::shared_ptr<sim::FakeCloudServer> server_;
    bool available_ = true;
    int idCount_ = 0;

public:
    std::shared_ptr<FakeOffsetClock> clock;
    std::shared_ptr<platform::CapturingSystemLog> log = std::make_shared<platform::CapturingSystemLog>();
    std::shared_ptr<sim::FakeCloudServer::Machine> switches =
        std::make_shared<sim::FakeCloudServer::Machine>();
    std::shared_ptr<platform::InMemoryUserDefaults> defaults;
    /// What the stores and the sync write through; it can refuse writes as a read-only folder does.
    std::shared_ptr<fixtures::RefusingUserDefaults> storage;
    std::shared_ptr<SettingsStore> settings;
    std::shared_ptr<SnippetStore> snippets;
    std::shared_ptr<SettingsSync> sync;
    /// The store of the latest connection.
    std::shared_ptr<sim::FakeCloudStore> cloud;
    /// Makes the store of each connection in place of the server's, when set.
    std::function<std::shared_ptr<platform::CloudKeyValueStore>()> connectCloud;
    std::vector<SyncStatus> statuses;
};

/// Delivers and runs until no change is left in flight; false when the machines still write after
/// many rounds, as two machines overwriting each other would.
inline bool settle(sim::SimScheduler& scheduler, sim::FakeCloudServer& server) {
    scheduler.runUntilIdle();
    for (int round = 0; round < 100 && server.hasPending(); ++round) {
        server.deliver();
        scheduler.runUntilIdle();
    }
    return !server.hasPending();
}

} // namespace kestrova
