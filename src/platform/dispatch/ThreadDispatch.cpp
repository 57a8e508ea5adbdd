/*
 * Makes the main loop in the constructor, so the thread that constructs this object becomes the
 * main thread.
 */
#include "platform/dispatch/ThreadDispatch.hpp"

#include "platform/dispatch/ThreadSerialQueue.hpp"

namespace kestrova::platform {

ThreadDispatch::ThreadDispatch() : mainLoop_(std::make_shared<RunLoopMainQueue>()) {}

std::shared_ptr<SerialQueue> ThreadDispatch::makeSerialQueue(std::string label, QualityOfService qos) {
    return std::make_shared<ThreadSerialQueue>(std::move(label), qos);
}

} // namespace kestrova::platform
