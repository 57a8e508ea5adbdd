#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace kestrova {

/// Whether `done` holds within a generous time, asked again every few milliseconds: for what a
/// real folder watch or another thread makes true on its own time.
inline bool eventually(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace kestrova
