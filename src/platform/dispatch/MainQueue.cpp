/*
 * Holds the main queue's label in a function-local static, so the returned reference outlives any
 * queue.
 */
#include "platform/dispatch/MainQueue.hpp"

namespace kestrova::platform {

const std::string& MainQueue::mainLabel() {
    static const std::string label = "main";
    return label;
}

} // namespace kestrova::platform
