#pragma once

// The observer list shared by the user-defaults implementations. Reports are posted onto each
// observer's own queue, so they never run inside a lock of the defaults or in the middle of a
// write, and stopping an observation only clears a flag that the queued reports look at.

#include "platform/defaults/UserDefaults.hpp"
#include "platform/log/SystemLog.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kestrova::platform {

class UserDefaultsObservers {
public:
    /// Observers that throw are reported to `log` (when there is one).
    explicit UserDefaultsObservers(std::shared_ptr<SystemLog> log);

    UserDefaults::Observation add(std::vector<std::string> keys, std::shared_ptr<WorkQueue> queue,
                                  UserDefaults::KeyObserver observer);
    /// Posts each key of `changedKeys` to every observer of it, in that order, on its queue.
    void notify(const std::vector<std::string>& changedKeys) const;

private:
    struct Entry {
        std::set<std::string> keys;
        std::shared_ptr<WorkQueue> queue;
        UserDefaults::KeyObserver observer;
        std::atomic<bool> active = true;
    };
    struct Registry {
        std::mutex mutex;
        std::vector<std::shared_ptr<Entry>> entries;
    };

    static void deliver(const Entry& entry, const std::vector<std::string>& keys, SystemLog* log);

    std::shared_ptr<Registry> registry_;
    std::shared_ptr<SystemLog> log_;
};

} // namespace kestrova::platform
