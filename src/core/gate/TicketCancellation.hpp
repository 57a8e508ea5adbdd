#pragma once

#include "core/gate/CommandTicket.hpp"
#include "core/support/CountedMutex.hpp"

#include <cstdint>

namespace kestrova {

/// The cancellation epoch the key gate shares with the engine's worker queue. A ticket belongs
/// to the epoch in which it was issued; raising the epoch cancels every ticket issued before.
/// The one object of the key handling that is read from another thread, hence the lock.
class TicketCancellation {
public:
    /// The current epoch.
    std::uint64_t epoch() const;
    /// Raises the epoch (wrapping around after 2^64 − 1), cancelling every earlier ticket.
    void advance();
    /// Whether the ticket was issued in an earlier epoch. Safe from any thread.
    bool isCancelled(const CommandTicket& ticket) const;

private:
    mutable CountedMutex lock_;
    std::uint64_t epoch_ GUARDED_BY(lock_) = 0;
};

} // namespace kestrova
