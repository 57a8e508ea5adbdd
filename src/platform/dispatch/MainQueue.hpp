#pragma once

// The main-queue port: work handed over from any thread runs later, in order, on the main thread.

#include <functional>

namespace kestrova::platform {

class MainQueue {
public:
    virtual ~MainQueue() = default;

    virtual bool isMainThread() const = 0;
    /// Runs `work` later on the main thread, after the work handed over before it.
    virtual void async(std::function<void()> work) = 0;
};

} // namespace kestrova::platform
