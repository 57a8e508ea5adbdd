/*
 * Keeps a per-thread count in step with the mutex, counting only locks that were really taken.
 */
#include "core/support/CountedMutex.hpp"

namespace kestrova {

thread_local int CountedMutex::held_ = 0;

void CountedMutex::lock() {
    mutex_.lock();
    ++held_;
}

bool CountedMutex::try_lock() {
    if (!mutex_.try_lock()) {
        return false;
    }
    ++held_;
    return true;
}

void CountedMutex::unlock() {
    --held_;
    mutex_.unlock();
}

} // namespace kestrova
