#pragma once

#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/WorkLoop.hpp"

#include <thread>

namespace kestrova::platform {

/// A plain main loop: the thread that makes it is the main thread, and its work runs there inside
/// `run`.
class RunLoopMainQueue final : public MainQueue {
public:
    RunLoopMainQueue();

    bool isMainThread() const override;
    void async(Work work) override;
    void asyncAfter(Duration delay, Work work) override;

    /// Runs the main queue's work on the main thread until `quit`.
    void run();
    /// Ends `run` after the work under way and the work due; may be called from any thread.
    void quit();

private:
    const std::thread::id mainThread_;
    WorkLoop loop_;
};

} // namespace kestrova::platform
