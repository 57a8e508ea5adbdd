#pragma once

// The shared side of the simulated key-value store: the values every machine converges on. Each
// simulated machine connects its own `FakeCloudStore`; a write goes into the writer's cache and the
// server at once, and reaches the other machines' caches only when the test calls `deliver()`, as
// a `server` report on each machine's main queue. The server keeps the store's limits: a write past
// them stores nothing and comes back to the writer as a `quotaViolation` report.

#include "core/support/PropertyList.hpp"
#include "platform/cloud/CloudLimits.hpp"
#include "platform/dispatch/MainQueue.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::sim {

class FakeCloudStore;

class FakeCloudServer : public std::enable_shared_from_this<FakeCloudServer> {
    struct Passkey {};

public:
    /// One simulated machine's switches; they outlive its connections.
    struct Machine {
        /// What `synchronize()` answers.
        bool synchronizes = true;
        bool signedIn = true;
        /// False: every write of the machine fails and stores nothing, as on a full disk.
        bool writable = true;
    };

    static std::shared_ptr<FakeCloudServer> make();
    explicit FakeCloudServer(Passkey) {}

    /// A new store for a machine whose reports run on `mainQueue`; its cache starts as the server's
    /// values. A machine without switches of its own gets fresh ones.
    std::shared_ptr<FakeCloudStore> connect(std::shared_ptr<platform::MainQueue> mainQueue,
                                            std::shared_ptr<Machine> machine = nullptr);

    std::optional<PropertyList> value(const std::string& key) const;
    std::vector<std::string> keys() const;
    /// Writes as a machine that is not simulated would; every store hears of it on `deliver()`.
    /// False when the limits refuse it.
    bool writeFromElsewhere(const std::string& key, const std::optional<PropertyList>& value);

    bool hasPending() const { return !pending_.empty(); }
    /// Hands every queued change to the stores that did not make it.
    void deliver();

    /// A store's write (nothing removes the key); false, storing nothing, past the limits.
    bool write(const FakeCloudStore* from, const std::string& key, const std::optional<PropertyList>& value);

private:
    struct Change {
        const FakeCloudStore* from;
        std::string key;
    };

    PropertyList::Dictionary values_;
    platform::CloudLimits limits_;
    std::vector<Change> pending_;
    std::vector<std::weak_ptr<FakeCloudStore>> stores_;
};

} // namespace kestrova::sim
