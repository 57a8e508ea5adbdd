#pragma once

#include <concepts>
#include <cstdio>
#include <cstdlib>

namespace kestrova::platform {

/// Whatever tells whether the caller runs on the main thread: the main queue, or a schedule over it.
template <typename Schedule>
concept TellsMainThread = requires(const Schedule& schedule) {
    { schedule.isMainThread() } -> std::convertible_to<bool>;
};

/// Stops the program when called off the main thread: code confined to it must never be reached
/// from another queue, where it would race the main thread's state.
template <TellsMainThread Schedule> void requireMainThread(const Schedule& schedule, const char* caller) {
    if (!schedule.isMainThread()) {
        std::fprintf(stderr, "%s called off the main thread\n", caller);
        std::abort();
    }
}

} // namespace kestrova::platform
