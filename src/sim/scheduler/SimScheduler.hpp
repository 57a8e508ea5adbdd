#pragma once

// The deterministic scheduler of tests: the clock and the queues on a virtual time, all work run
// by the thread that drives it. A task runs to completion. A sleep (or an Accessibility call's
// cost, which is a sleep) inside a task first runs, nested and in time order, the due work of every
// queue that is not already running further up the stack, then moves the time to the sleep's end,
// so the work of other queues goes on while one queue waits, as it does on threads. Equal due
// times run in the order handed over; timers fire on time.

#include "platform/clock/Clock.hpp"
#include "platform/dispatch/Dispatch.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace kestrova::sim {

class SimScheduler final : public platform::Clock, public platform::Dispatch {
public:
    /// Told what went wrong when code does what would deadlock or stall on real threads. The
    /// default prints the fault and aborts.
    using FaultHandler = std::function<void(const std::string& fault)>;

    /// Starts at a fixed time of 2026 and an uptime of one day.
    SimScheduler();
    SimScheduler(platform::AbsoluteTime start, platform::Uptime uptimeStart);
    SimScheduler(const SimScheduler&) = delete;
    SimScheduler& operator=(const SimScheduler&) = delete;
    ~SimScheduler() override;

    platform::AbsoluteTime now() const override;
    platform::Uptime uptime() const override;
    /// Runs what falls due meanwhile on the queues not running (see above), then moves the time
    /// on. Holding a `CountedMutex` across it is a fault.
    void sleep(double seconds) override;

    std::shared_ptr<platform::MainQueue> mainQueue() override;
    std::shared_ptr<platform::SerialQueue> makeSerialQueue(std::string label,
                                                           platform::QualityOfService qos) override;

    /// True in main-queue work and at the top level of the test, false in other queues' work.
    bool isMainThread() const;
    /// The label of the queue whose work is running; the main queue's at the top level.
    std::string currentQueueLabel() const;
    /// Virtual seconds since the scheduler was made.
    double elapsed() const;

    /// Runs the earliest task (moving the time to it); false when none is left.
    bool step();
    /// Runs tasks in time order until only repeating timers are left. Returns how many ran.
    std::size_t runUntilIdle();
    /// Runs every task due until `time`, in time order, then moves the time to `time`.
    std::size_t runUntil(platform::AbsoluteTime time);

    void setFaultHandler(FaultHandler handler);

    struct State;

private:
    std::shared_ptr<State> state_;
};

} // namespace kestrova::sim
