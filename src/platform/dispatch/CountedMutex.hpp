#pragma once

#include <mutex>

namespace kestrova::platform {

/// The project's mutex: a plain mutex that also counts the locks of its kind the calling thread
/// holds, so that the deterministic scheduler can tell when a thread would sleep or wait for
/// Accessibility while holding one, a fault that deadlocks there and stalls other threads here.
class CountedMutex {
public:
    void lock();
    bool try_lock();
    void unlock();

    /// How many counted mutexes the calling thread holds.
    static int heldByThisThread() { return held_; }

private:
    std::mutex mutex_;
    static thread_local int held_;
};

} // namespace kestrova::platform
