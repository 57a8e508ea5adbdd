#include "platform/defaults/UserDefaultsObservers.hpp"

namespace kestrova::platform {

UserDefaultsObservers::UserDefaultsObservers() : registry_(std::make_shared<Registry>()) {}

UserDefaults::Observation UserDefaultsObservers::add(std::vector<std::string> keys,
                                                     UserDefaults::KeyObserver observer) {
    auto entry = std::make_shared<Entry>();
    entry->keys = {keys.begin(), keys.end()};
    entry->observer = std::move(observer);
    {
        std::lock_guard lock(registry_->mutex);
        registry_->entries.push_back(entry);
    }
    // The registry is held weakly: the observation may outlive the defaults.
    return UserDefaults::Observation([weakRegistry = std::weak_ptr(registry_), entry] {
        if (auto registry = weakRegistry.lock()) {
            std::lock_guard lock(registry->mutex);
            std::erase(registry->entries, entry);
        }
        std::lock_guard calling(entry->calling);
        entry->active = false;
    });
}

void UserDefaultsObservers::notify(const std::vector<std::string>& changedKeys) const {
    if (changedKeys.empty()) {
        return;
    }
    std::vector<std::shared_ptr<Entry>> entries;
    {
        std::lock_guard lock(registry_->mutex);
        entries = registry_->entries;
    }
    for (const auto& key : changedKeys) {
        for (const auto& entry : entries) {
            if (!entry->keys.contains(key)) {
                continue;
            }
            std::lock_guard calling(entry->calling);
            if (entry->active) {
                entry->observer(key);
            }
        }
    }
}

} // namespace kestrova::platform
