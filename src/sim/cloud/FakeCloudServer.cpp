/*
 * Accepted writes change `values_` at once and join `pending_`, while a refused write touches
 * neither. `deliver()` then drains that queue and has each live store fetch the named keys through
 * `receive`, so a change carries only its key, not its value. The stores own the server and it
 * holds them weakly, which avoids an ownership cycle.
 */
#include "sim/cloud/FakeCloudServer.hpp"

#include "sim/cloud/FakeCloudStore.hpp"

#include <algorithm>
#include <utility>

namespace kestrova::sim {

std::shared_ptr<FakeCloudServer> FakeCloudServer::make() {
    return std::make_shared<FakeCloudServer>(Passkey{});
}

std::shared_ptr<FakeCloudStore> FakeCloudServer::connect(std::shared_ptr<platform::MainQueue> mainQueue,
                                                         std::shared_ptr<Machine> machine) {
    if (!machine) {
        machine = std::make_shared<Machine>();
    }
    // The new cache is a copy of `values_`, so it already holds changes still in `pending_`; the
    // next `deliver()` reports those to it as well.
    auto store = std::make_shared<FakeCloudStore>(FakeCloudStore::Passkey{}, shared_from_this(),
                                                  std::move(mainQueue), std::move(machine), values_);
    std::erase_if(stores_, [](const auto& weak) { return weak.expired(); });
    stores_.push_back(store);
    return store;
}

std::optional<PropertyList> FakeCloudServer::value(const std::string& key) const {
    const auto found = values_.find(key);
    return found == values_.end() ? std::nullopt : std::optional(found->second);
}

std::vector<std::string> FakeCloudServer::keys() const {
    std::vector<std::string> keys;
    for (const auto& [key, value] : values_) {
        keys.push_back(key);
    }
    return keys;
}

bool FakeCloudServer::writeFromElsewhere(const std::string& key, const std::optional<PropertyList>& value) {
    return write(nullptr, key, value);
}

bool FakeCloudServer::write(const FakeCloudStore* from, const std::string& key,
                            const std::optional<PropertyList>& value) {
    // A removal skips the limit check and is queued even when the key was absent.
    if (!value) {
        limits_.forget(key);
        values_.erase(key);
    } else {
        const std::size_t size = platform::CloudLimits::valueSize(key, *value);
        if (!limits_.admits(key, size)) {
            return false;
        }
        limits_.record(key, size);
        values_[key] = *value;
    }
    pending_.push_back({from, key});
    return true;
}

void FakeCloudServer::deliver() {
    // Emptying the queue first leaves a write made during delivery for the next `deliver()`.
    const std::vector<Change> changes = std::exchange(pending_, {});
    for (const auto& weak : stores_) {
        const auto store = weak.lock();
        if (!store) {
            continue;
        }
        std::vector<std::string> keys;
        for (const Change& change : changes) {
            // With A writing k, then B writing k and j, A hears k and j, but B only k.
            if (change.from != store.get() && std::find(keys.begin(), keys.end(), change.key) == keys.end()) {
                keys.push_back(change.key);
            }
        }
        if (!keys.empty()) {
            store->receive(platform::CloudChangeReason::server, keys);
        }
    }
}

} // namespace kestrova::sim
