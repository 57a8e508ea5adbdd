#pragma once

// User defaults held in memory, for tests. They refuse what the file-backed defaults refuse (a
// value no file could hold or read back), so tests see the real rules. Besides the writes of this
// process they can play another process writing the same domain, on a thread of its own.

#include "platform/defaults/UserDefaults.hpp"
#include "platform/defaults/UserDefaultsObservers.hpp"
#include "platform/log/SystemLog.hpp"

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {

class InMemoryUserDefaults final : public UserDefaults {
public:
    explicit InMemoryUserDefaults(PropertyList::Dictionary values = {},
                                  std::shared_ptr<SystemLog> log = nullptr);

    std::optional<PropertyList> value(const std::string& key) const override;
    bool setValues(const PropertyList::Dictionary& values,
                   const std::vector<std::string>& removedKeys) override;
    [[nodiscard]] Observation observe(std::vector<std::string> keys, std::shared_ptr<WorkQueue> queue,
                                      KeyObserver observer) override;

    /// Sets (or, given nothing, removes) a value as another process would: on another thread,
    /// which also posts the reports. Returns once that thread has finished.
    void writeFromAnotherProcess(const std::string& key, std::optional<PropertyList> value);

    /// Every key this process set or removed, in order, including writes that changed nothing.
    std::vector<std::string> writtenKeys() const;
    /// How many writes this process made; a batch counts once.
    std::size_t writeCount() const;

private:
    /// Applies the change when what results can be stored, and reports the keys that changed.
    bool change(const PropertyList::Dictionary& values, const std::vector<std::string>& removedKeys,
                bool ownWrite);

    mutable std::mutex mutex_;
    PropertyList::Dictionary values_;
    std::vector<std::string> writtenKeys_;
    std::size_t writeCount_ = 0;
    UserDefaultsObservers observers_;
};

} // namespace kestrova::platform
