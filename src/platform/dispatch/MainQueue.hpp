#pragma once

// The main-queue port: work handed over from any thread runs later, in order, on the main thread.

#include "platform/dispatch/WorkQueue.hpp"

namespace kestrova::platform {

class MainQueue : public WorkQueue {
public:
    /// The main queue's label.
    static const std::string& mainLabel();

    const std::string& label() const override { return mainLabel(); }
    virtual bool isMainThread() const = 0;
};

} // namespace kestrova::platform
