/*
 * Drives QueueMainSchedule with a simulated scheduler, which serves as both its queue and its
 * clock, so delays pass without real waiting.
 */
#include "app/ports/QueueMainSchedule.hpp"

#include "sim/scheduler/SimScheduler.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrova {
namespace {

TEST(QueueMainSchedule, RunsDelayedWorkInTimeOrderUnlessItsTokenWasCancelled) {
    auto scheduler = std::make_shared<sim::SimScheduler>();
    QueueMainSchedule schedule(scheduler->mainQueue(), scheduler);
    std::vector<std::string> ran;

    schedule.after(0.2, [&] { ran.push_back("0.2"); });
    DelayToken cancelled = schedule.after(0.05, [&] { ran.push_back("cancelled"); });
    schedule.after(0, [&] { ran.push_back("next turn"); });
    // A negative delay counts as none: it runs after the zero-delay work handed over before it,
    // not ahead of it. The 0.2 work came first but runs last.
    schedule.after(-1, [&] { ran.push_back("negative"); });
    cancelled.cancel();
    EXPECT_TRUE(ran.empty()) << "delayed work never runs inside the call that hands it over";

    scheduler->runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"next turn", "negative", "0.2"}));
    EXPECT_TRUE(schedule.isMainThread());
    EXPECT_EQ(schedule.uptime(), scheduler->uptime());
}

} // namespace
} // namespace kestrova
