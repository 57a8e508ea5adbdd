#pragma once

// A queue for tests that runs work at once, on the thread that hands it over, so that reports
// posted to it arrive where they are made, for tests that wait for them on another thread. Only
// for tests that hand over no delayed work: it does not wait out a delay.

#include "platform/dispatch/WorkQueue.hpp"

#include <string>

namespace kestrova::platform {

class FakeInlineQueue final : public WorkQueue {
public:
    const std::string& label() const override {
        static const std::string name = "inline";
        return name;
    }
    void async(Work work) override { work(); }
    void asyncAfter(Duration, Work work) override { work(); }
};

} // namespace kestrova::platform
