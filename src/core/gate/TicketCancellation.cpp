/*
 * Counts epochs under a lock and cancels a ticket by inequality with the current count, so no
 * tickets are tracked.
 */
#include "core/gate/TicketCancellation.hpp"

namespace kestrova {

std::uint64_t TicketCancellation::epoch() const {
    const CountedLock guard(lock_);
    return epoch_;
}

void TicketCancellation::advance() {
    const CountedLock guard(lock_);
    ++epoch_; // unsigned: wraps to 0
}

bool TicketCancellation::isCancelled(const CommandTicket& ticket) const {
    return ticket.epoch != epoch();
}

} // namespace kestrova
