#pragma once

#include "platform/dispatch/Dispatch.hpp"
#include "platform/dispatch/RunLoopMainQueue.hpp"

namespace kestrova::platform {

/// The real queues: a plain main loop, and a thread for each serial queue.
class ThreadDispatch final : public Dispatch {
public:
    ThreadDispatch();

    std::shared_ptr<MainQueue> mainQueue() override { return mainLoop_; }
    std::shared_ptr<SerialQueue> makeSerialQueue(std::string label, QualityOfService qos) override;

    /// The main loop, for the main thread to run.
    RunLoopMainQueue& mainLoop() { return *mainLoop_; }

private:
    std::shared_ptr<RunLoopMainQueue> mainLoop_;
};

} // namespace kestrova::platform
