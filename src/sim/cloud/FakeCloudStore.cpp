/*
 * Reads are answered from `cache_`, whereas a write must pass the server before the cache follows
 * it. Changes from elsewhere enter through `receive`, which updates the cache before queuing the
 * report. Queued reports hold the store weakly and look up the handler when they run, so a report
 * for a destroyed store does nothing.
 */
#include "sim/cloud/FakeCloudStore.hpp"

#include <utility>

namespace kestrova::sim {

FakeCloudStore::FakeCloudStore(Passkey, std::shared_ptr<FakeCloudServer> server,
                               std::shared_ptr<platform::MainQueue> mainQueue,
                               std::shared_ptr<FakeCloudServer::Machine> machine,
                               PropertyList::Dictionary cache)
    : server_(std::move(server)), mainQueue_(std::move(mainQueue)), machine_(std::move(machine)),
      cache_(std::move(cache)) {}

std::optional<PropertyList> FakeCloudStore::object(const std::string& key) const {
    ++reads_;
    const auto found = cache_.find(key);
    return found == cache_.end() ? std::nullopt : std::optional(found->second);
}

bool FakeCloudStore::set(const PropertyList& value, const std::string& key) {
    return write(key, value);
}

void FakeCloudStore::removeObject(const std::string& key) {
    write(key, std::nullopt);
}

bool FakeCloudStore::write(const std::string& key, const std::optional<PropertyList>& value) {
    // Counted before any check, so refused writes and removals are included.
    ++writes_;
    if (!machine_->writable) {
        return false;
    }
    // The server goes first so that a refusal leaves the cached value as it was. Unlike an
    // unwritable machine, a refusal is also reported.
    if (!server_->write(this, key, value)) {
        post(platform::CloudChangeReason::quotaViolation, {key});
        return false;
    }
    if (value) {
        cache_[key] = *value;
    } else {
        cache_.erase(key);
    }
    return true;
}

std::vector<std::string> FakeCloudStore::keys() const {
    std::vector<std::string> keys;
    for (const auto& [key, value] : cache_) {
        keys.push_back(key);
    }
    return keys;
}

void FakeCloudStore::changeAccount() {
    mainQueue_->async([weak = weak_from_this()] {
        const auto store = weak.lock();
        // A copy, as the handler may replace itself.
        if (const auto handler = store ? store->onAccountChange() : nullptr) {
            handler();
        }
    });
}

void FakeCloudStore::reportInitialSync(const std::vector<std::string>& keys) {
    receive(platform::CloudChangeReason::initialSync, keys);
}

void FakeCloudStore::receive(platform::CloudChangeReason reason, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        // The value is the server's current one: after writes of 1 and then 2, a single delivery
        // caches 2. A key since removed there is erased here.
        if (auto value = server_->value(key)) {
            cache_[key] = std::move(*value);
        } else {
            cache_.erase(key);
        }
    }
    post(reason, keys);
}

void FakeCloudStore::post(platform::CloudChangeReason reason, std::vector<std::string> keys) {
    mainQueue_->async([weak = weak_from_this(), reason, keys = std::move(keys)] {
        const auto store = weak.lock();
        // A handler installed after posting but before this task runs still gets the report.
        if (const auto handler = store ? store->onChange() : nullptr) {
            handler(reason, keys);
        }
    });
}

} // namespace kestrova::sim
