/*
 * Both kinds of write end in `change`, which builds the next dictionary beside the current one,
 * swaps it in under `mutex_` and then notifies the observers. Reads copy under the same mutex, so
 * a caller sees the values before or after a whole batch. The key log and the count cover just
 * this process's accepted writes.
 */
#include "platform/defaults/InMemoryUserDefaults.hpp"

#include "platform/defaults/DefaultsChange.hpp"
#include "platform/plist/PlistConversion.hpp"

#include <thread>

namespace kestrova::platform {

InMemoryUserDefaults::InMemoryUserDefaults(PropertyList::Dictionary values, std::shared_ptr<SystemLog> log)
    : values_(std::move(values)), observers_(std::move(log)) {}

std::optional<PropertyList> InMemoryUserDefaults::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool InMemoryUserDefaults::setValues(const PropertyList::Dictionary& values,
                                     const std::vector<std::string>& removedKeys) {
    return change(values, removedKeys, true);
}

UserDefaults::Observation InMemoryUserDefaults::observe(std::vector<std::string> keys,
                                                        std::shared_ptr<WorkQueue> queue,
                                                        KeyObserver observer) {
    return observers_.add(std::move(keys), std::move(queue), std::move(observer));
}

void InMemoryUserDefaults::writeFromAnotherProcess(const std::string& key,
                                                   std::optional<PropertyList> value) {
    PropertyList::Dictionary values;
    std::vector<std::string> removedKeys;
    if (value) {
        values.emplace(key, std::move(*value));
    } else {
        removedKeys.push_back(key);
    }
    // The join keeps the locals captured by reference alive for as long as the thread uses them.
    std::thread writer([&] { change(values, removedKeys, false); });
    writer.join();
}

std::vector<std::string> InMemoryUserDefaults::writtenKeys() const {
    std::lock_guard lock(mutex_);
    return writtenKeys_;
}

std::size_t InMemoryUserDefaults::writeCount() const {
    std::lock_guard lock(mutex_);
    return writeCount_;
}

bool InMemoryUserDefaults::change(const PropertyList::Dictionary& values,
                                  const std::vector<std::string>& removedKeys, bool ownWrite) {
    std::vector<std::string> changed;
    {
        std::lock_guard lock(mutex_);
        PropertyList::Dictionary next = DefaultsChange::applied(values_, values, removedKeys);
        // Another process is not held to this store's rules; only its reports matter here.
        if (ownWrite && next != values_ && !PlistConversion::xmlFromDictionary(next)) {
            // Nothing has been touched yet, so a refused write leaves the values, the key log and
            // the count as they were.
            return false;
        }
        if (ownWrite) {
            ++writeCount_;
            // Sets are logged before removals, even if no value changes: setting `a` while
            // removing `b` and `a` logs a, b, a and counts as one write.
            for (const auto& [key, value] : values) {
                writtenKeys_.push_back(key);
            }
            writtenKeys_.insert(writtenKeys_.end(), removedKeys.begin(), removedKeys.end());
        }
        // Has to run before the move below, while `values_` still holds the old state to compare
        // with.
        changed = DefaultsChange::changedKeys(values_, next);
        values_ = std::move(next);
    }
    // Runs after the lock is released, so that an observer run at once could call `value` without
    // deadlocking on `mutex_`.
    observers_.notify(changed);
    return true;
}

} // namespace kestrova::platform
