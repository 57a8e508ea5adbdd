#include "platform/defaults/InMemoryUserDefaults.hpp"

#include <thread>

namespace kestrova::platform {

InMemoryUserDefaults::InMemoryUserDefaults(PropertyList::Dictionary values) : values_(std::move(values)) {}

std::optional<PropertyList> InMemoryUserDefaults::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto found = values_.find(key);
    if (found == values_.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool InMemoryUserDefaults::setValue(const std::string& key, const PropertyList& value) {
    noteWrite(key);
    change(key, value);
    return true;
}

bool InMemoryUserDefaults::removeValue(const std::string& key) {
    noteWrite(key);
    change(key, std::nullopt);
    return true;
}

UserDefaults::Observation InMemoryUserDefaults::observe(std::vector<std::string> keys, KeyObserver observer) {
    return observers_.add(std::move(keys), std::move(observer));
}

void InMemoryUserDefaults::writeFromAnotherProcess(const std::string& key,
                                                   std::optional<PropertyList> value) {
    std::thread writer([&] { change(key, std::move(value)); });
    writer.join();
}

std::vector<std::string> InMemoryUserDefaults::writtenKeys() const {
    std::lock_guard lock(mutex_);
    return writtenKeys_;
}

void InMemoryUserDefaults::noteWrite(const std::string& key) {
    std::lock_guard lock(mutex_);
    writtenKeys_.push_back(key);
}

void InMemoryUserDefaults::change(const std::string& key, std::optional<PropertyList> value) {
    {
        std::lock_guard lock(mutex_);
        auto found = values_.find(key);
        const bool unchanged =
            value ? found != values_.end() && found->second == *value : found == values_.end();
        if (unchanged) {
            return;
        }
        if (value) {
            values_.insert_or_assign(key, std::move(*value));
        } else {
            values_.erase(key);
        }
    }
    observers_.notify({key});
}

} // namespace kestrova::platform
