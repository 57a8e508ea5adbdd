#pragma once

// The observer list shared by the user-defaults implementations. Reports run outside every lock
// of the defaults, so an observer may read the defaults; an observation that is stopped while its
// observer runs on another thread waits for that call to end.

#include "platform/defaults/UserDefaults.hpp"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace kestrova::platform {

class UserDefaultsObservers {
public:
    UserDefaultsObservers();

    UserDefaults::Observation add(std::vector<std::string> keys, UserDefaults::KeyObserver observer);
    /// Tells every observer of each key in `changedKeys`, on the calling thread.
    void notify(const std::vector<std::string>& changedKeys) const;

private:
    struct Entry {
        std::set<std::string> keys;
        UserDefaults::KeyObserver observer;
        // Held while the observer runs; recursive so that an observer may stop its own observation.
        std::recursive_mutex calling;
        bool active = true;
    };
    struct Registry {
        std::mutex mutex;
        std::vector<std::shared_ptr<Entry>> entries;
    };

    std::shared_ptr<Registry> registry_;
};

} // namespace kestrova::platform
