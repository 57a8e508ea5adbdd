/*
 * Checks how work on another thread learns that its ticket is no longer valid. The gate issues
 * tickets and shares a cancellation object, resetting the gate cancels the tickets issued before,
 * and workers poll that object between steps.
 */
#include "core/gate/TicketCancellation.hpp"

#include "core/gate/KeyGate.hpp"

#include <atomic>
#include <cstdint>
#include <gtest/gtest.h>
#include <thread>

namespace kestrova {
namespace {

TEST(TicketCancellation, AWorkerThreadSeesTheGateReset) {
    KeyGate gate([] { return 0.0; });
    const CommandTicket ticket = *gate.begin(Command::archive, CommandContext::messageList, "e");
    const auto cancellation = gate.cancellation();
    // Asserted before the thread exists, because a fatal assertion returns from the test and
    // destroying a joinable std::thread terminates the program.
    ASSERT_FALSE(cancellation->isCancelled(ticket));

    std::atomic<bool> started = false;
    std::thread worker([&] {
        started = true;
        // Like work on the actions queue checking between its steps.
        while (!cancellation->isCancelled(ticket)) {
            std::this_thread::yield();
        }
    });
    // Waits until the worker runs, so the reset happens during its life and not before it starts.
    while (!started) {
        std::this_thread::yield();
    }
    gate.reset();
    worker.join();

    EXPECT_TRUE(cancellation->isCancelled(ticket));
    // The same command with the same key is valid again after the reset, so cancellation follows
    // the ticket, not the command.
    const auto fresh = gate.begin(Command::archive, CommandContext::messageList, "e");
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(cancellation->isCancelled(*fresh));
}

TEST(TicketCancellation, EpochOnlyGrowsWhileAnotherThreadReads) {
    TicketCancellation cancellation;
    constexpr std::uint64_t advances = 20'000;
    std::atomic<bool> monotonic = true;
    std::thread reader([&] {
        std::uint64_t last = 0;
        // The reader ends only on seeing the final epoch, so the loop below must make all 20,000
        // advances or join would hang.
        while (last < advances) {
            const std::uint64_t epoch = cancellation.epoch();
            if (epoch < last) {
                monotonic = false;
            }
            last = epoch;
        }
    });
    for (std::uint64_t i = 0; i < advances; ++i) {
        cancellation.advance();
    }
    reader.join();
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(cancellation.epoch(), advances);
}

TEST(TicketCancellation, OutlivesTheGateForWorkStillRunning) {
    std::shared_ptr<TicketCancellation> cancellation;
    CommandTicket ticket;
    {
        KeyGate gate([] { return 0.0; });
        ticket = *gate.begin(Command::archive, CommandContext::messageList, "e");
        cancellation = gate.cancellation();
    }
    // Destroying the gate is not a reset: the shared pointer keeps the state alive and the ticket
    // stays valid.
    EXPECT_FALSE(cancellation->isCancelled(ticket));
}

} // namespace
} // namespace kestrova
