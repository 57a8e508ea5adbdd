#pragma once

// User defaults held in memory, for tests. Besides the writes of this process it can play another
// process writing the same domain: that change is made and reported on a thread of its own.

#include "platform/defaults/UserDefaults.hpp"
#include "platform/defaults/UserDefaultsObservers.hpp"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {

class InMemoryUserDefaults final : public UserDefaults {
public:
    explicit InMemoryUserDefaults(PropertyList::Dictionary values = {});

    std::optional<PropertyList> value(const std::string& key) const override;
    bool setValue(const std::string& key, const PropertyList& value) override;
    bool removeValue(const std::string& key) override;
    [[nodiscard]] Observation observe(std::vector<std::string> keys, KeyObserver observer) override;

    /// Sets (or, given nothing, removes) a value as another process would: on another thread,
    /// which also delivers the reports. Returns once that thread has finished.
    void writeFromAnotherProcess(const std::string& key, std::optional<PropertyList> value);

    /// Every key this process set or removed, in order, including writes that changed nothing.
    std::vector<std::string> writtenKeys() const;

private:
    void noteWrite(const std::string& key);
    /// Stores the change and reports it on the calling thread when the value changed.
    void change(const std::string& key, std::optional<PropertyList> value);

    mutable std::mutex mutex_;
    PropertyList::Dictionary values_;
    std::vector<std::string> writtenKeys_;
    UserDefaultsObservers observers_;
};

} // namespace kestrova::platform
