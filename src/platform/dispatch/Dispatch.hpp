#pragma once

// The dispatch port: the main queue and the serial queues the system makes by label.

#include "platform/dispatch/MainQueue.hpp"
#include "platform/dispatch/SerialQueue.hpp"

#include <memory>
#include <string>

namespace kestrova::platform {

class Dispatch {
public:
    virtual ~Dispatch() = default;

    virtual std::shared_ptr<MainQueue> mainQueue() = 0;
    /// A new serial queue of its own, even when another has the same label.
    virtual std::shared_ptr<SerialQueue> makeSerialQueue(std::string label, QualityOfService qos) = 0;
};

} // namespace kestrova::platform
