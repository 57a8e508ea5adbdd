/*
 * Keeps work in a map sorted by due time, then by a running number, so the first entry is the next
 * to run.
 */
#include "platform/dispatch/TimedWorkList.hpp"

namespace kestrova::platform {

void TimedWorkList::add(double now, double delay, Work work) {
    // A NaN delay fails this comparison too, and so counts as none.
    const double due = delay > 0 ? now + delay : now;
    // Two pieces due at 5 get keys such as (5, 0) and (5, 1), keeping their order.
    work_.emplace(std::pair{due, added_++}, std::move(work));
}

std::optional<double> TimedWorkList::nextDue() const {
    if (work_.empty()) {
        return std::nullopt;
    }
    return work_.begin()->first.first;
}

TimedWorkList::Work TimedWorkList::takeDue(double now) {
    if (work_.empty() || work_.begin()->first.first > now) {
        return {};
    }
    Work work = std::move(work_.begin()->second);
    work_.erase(work_.begin());
    return work;
}

} // namespace kestrova::platform
