#pragma once

#include "core/support/ThreadSafety.hpp"

#include <mutex>

namespace kestrova {

/// The project's one lock: a plain mutex that also counts the locks of its kind the calling thread
/// holds, so that the deterministic scheduler can tell when a thread would sleep or wait for
/// Accessibility while holding one, a fault that deadlocks there and stalls other threads here.
class CAPABILITY("mutex") CountedMutex {
public:
    void lock() ACQUIRE();
    bool try_lock() TRY_ACQUIRE(true);
    void unlock() RELEASE();

    /// How many counted mutexes the calling thread holds.
    static int heldByThisThread() { return held_; }

private:
    std::mutex mutex_;
    static thread_local int held_;
};

/// Holds a `CountedMutex` for its scope, in a way the thread-safety analysis follows.
class SCOPED_CAPABILITY CountedLock {
public:
    explicit CountedLock(CountedMutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex.lock(); }
    ~CountedLock() RELEASE() { mutex_.unlock(); }
    CountedLock(const CountedLock&) = delete;
    CountedLock& operator=(const CountedLock&) = delete;

private:
    CountedMutex& mutex_;
};

} // namespace kestrova
