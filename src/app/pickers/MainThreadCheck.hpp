#pragma once

#include "app/ports/MainSchedule.hpp"

#include <cstdio>
#include <cstdlib>

namespace kestrova {

/// Stops the program when called off the main thread: the pickers' callers must never do that.
inline void requireMainThread(const MainSchedule& schedule, const char* caller) {
    if (!schedule.isMainThread()) {
        std::fprintf(stderr, "%s called off the main thread\n", caller);
        std::abort();
    }
}

} // namespace kestrova
