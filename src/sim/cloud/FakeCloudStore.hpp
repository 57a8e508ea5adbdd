#pragma once

// One simulated machine's connection to the `FakeCloudServer`: its local cache, the switches of
// its machine, and its reports on the machine's main queue. It counts the reads and writes made
// through it.

#include "platform/cloud/CloudKeyValueStore.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "sim/cloud/FakeCloudServer.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::sim {

class FakeCloudStore final : public platform::CloudKeyValueStore,
                             public std::enable_shared_from_this<FakeCloudStore> {
    struct Passkey {};
    friend class FakeCloudServer;

public:
    FakeCloudStore(Passkey, std::shared_ptr<FakeCloudServer> server,
                   std::shared_ptr<platform::MainQueue> mainQueue,
                   std::shared_ptr<FakeCloudServer::Machine> machine, PropertyList::Dictionary cache);

    std::optional<PropertyList> object(const std::string& key) const override;
    bool set(const PropertyList& value, const std::string& key) override;
    void removeObject(const std::string& key) override;
    std::vector<std::string> keys() const override;
    bool synchronize() override { return machine_->synchronizes; }
    bool isSignedIn() const override { return machine_->signedIn; }

    /// Reports that the signed-in account changed.
    void changeAccount();
    /// Takes the server's values of `keys` into the cache and reports them as the first download.
    void reportInitialSync(const std::vector<std::string>& keys);

    std::size_t reads() const { return reads_; }
    std::size_t writes() const { return writes_; }

private:
    /// Takes the server's values of `keys` into the cache and posts a report of them.
    void receive(platform::CloudChangeReason reason, const std::vector<std::string>& keys);
    void post(platform::CloudChangeReason reason, std::vector<std::string> keys);
    bool write(const std::string& key, const std::optional<PropertyList>& value);

    std::shared_ptr<FakeCloudServer> server_;
    std::shared_ptr<platform::MainQueue> mainQueue_;
    std::shared_ptr<FakeCloudServer::Machine> machine_;
    PropertyList::Dictionary cache_;
    mutable std::size_t reads_ = 0;
    std::size_t writes_ = 0;
};

} // namespace kestrova::sim
