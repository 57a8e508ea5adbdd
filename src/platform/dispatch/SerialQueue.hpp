#pragma once

// A serial queue: its work runs one piece at a time, in order, off the main thread.

#include "platform/dispatch/QualityOfService.hpp"
#include "platform/dispatch/WorkQueue.hpp"

namespace kestrova::platform {

class SerialQueue : public WorkQueue {
public:
    virtual QualityOfService qualityOfService() const = 0;
    /// Runs `work` on the queue after everything handed over before it that is due, and returns
    /// once it has run. Never called from the queue's own work: it would wait for itself.
    virtual void sync(Work work) = 0;
};

} // namespace kestrova::platform
