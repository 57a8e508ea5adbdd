#pragma once

// Records the keys an observer of user defaults is told, with the thread that told it, and lets
// a test wait (with a generous time-out, never a timing assertion) until a condition holds.

#include "platform/defaults/UserDefaults.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kestrova::platform {

class RecordingKeyObserver {
public:
    UserDefaults::KeyObserver observer() {
        return [this](const std::string& key) {
            {
                std::lock_guard lock(mutex_);
                keys_.push_back(key);
                threads_.push_back(std::this_thread::get_id());
            }
            changed_.notify_all();
        };
    }

    std::vector<std::string> keys() const {
        std::lock_guard lock(mutex_);
        return keys_;
    }

    std::vector<std::thread::id> threads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }

    /// Waits until `condition(keys so far)` holds; false when it did not within ten seconds.
    bool waitFor(const std::function<bool(const std::vector<std::string>&)>& condition) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return condition(keys_); });
    }

    bool waitForKey(const std::string& key) {
        return waitFor([&](const std::vector<std::string>& keys) {
            return std::find(keys.begin(), keys.end(), key) != keys.end();
        });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> keys_;
    std::vector<std::thread::id> threads_;
};

} // namespace kestrova::platform
