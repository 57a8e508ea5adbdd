/*
 * Carries changed keys from a writer to the observers: `add` files an entry in the registry,
 * `notify` picks the keys each entry wants and posts them as one job on its queue, and `deliver`
 * calls the observer there. The registry's mutex guards the entry list, while the atomic `active`
 * flag ends delivery without a lock.
 */
#include "platform/defaults/UserDefaultsObservers.hpp"

#include "platform/log/ExceptionText.hpp"

#include <exception>
#include <fmt/format.h>

namespace kestrova::platform {

UserDefaultsObservers::UserDefaultsObservers(std::shared_ptr<SystemLog> log)
    : registry_(std::make_shared<Registry>()), log_(std::move(log)) {}

UserDefaults::Observation UserDefaultsObservers::add(std::vector<std::string> keys,
                                                     std::shared_ptr<WorkQueue> queue,
                                                     UserDefaults::KeyObserver observer) {
    auto entry = std::make_shared<Entry>();
    entry->keys = {keys.begin(), keys.end()};
    entry->queue = std::move(queue);
    entry->observer = std::move(observer);
    {
        std::lock_guard lock(registry_->mutex);
        registry_->entries.push_back(entry);
    }
    // The registry is held weakly: the observation may outlive the defaults.
    return UserDefaults::Observation([weakRegistry = std::weak_ptr(registry_), entry] {
        // Cleared before the removal, so that a job already queued, or posted from an earlier
        // snapshot, stops at its next check.
        entry->active = false;
        if (auto registry = weakRegistry.lock()) {
            std::lock_guard lock(registry->mutex);
            std::erase(registry->entries, entry);
        }
    });
}

void UserDefaultsObservers::notify(const std::vector<std::string>& changedKeys) const {
    if (changedKeys.empty()) {
        return;
    }
    // A snapshot, so that the mutex is free while jobs are posted and an observer run at once
    // could add or stop observations.
    std::vector<std::shared_ptr<Entry>> entries;
    {
        std::lock_guard lock(registry_->mutex);
        entries = registry_->entries;
    }
    for (const auto& entry : entries) {
        std::vector<std::string> keys;
        for (const auto& key : changedKeys) {
            if (entry->keys.contains(key)) {
                keys.push_back(key);
            }
        }
        if (!keys.empty()) {
            // Held weakly: the entry holds the queue, and a queue that is never run keeps its work.
            entry->queue->async([weakEntry = std::weak_ptr(entry), keys = std::move(keys), log = log_] {
                // Empty once both the registry and the observation have let the entry go; the
                // report is then dropped.
                if (auto entry = weakEntry.lock()) {
                    deliver(*entry, keys, log.get());
                }
            });
        }
    }
}

void UserDefaultsObservers::deliver(const Entry& entry, const std::vector<std::string>& keys,
                                    SystemLog* log) {
    for (const auto& key : keys) {
        // Checked before each key: an observer that stops itself on the first of three keys is not
        // called for the other two.
        if (!entry.active) {
            return;
        }
        // Nothing thrown here may reach the queue: it would end its thread, or the process.
        try {
            entry.observer(key);
        } catch (...) {
            if (log) {
                log->write(fmt::format("An observer of the setting \"{}\" failed: {}", key,
                                       exceptionText(std::current_exception())));
            }
        }
    }
}

} // namespace kestrova::platform
