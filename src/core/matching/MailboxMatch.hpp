#pragma once

#include "core/mail/MailboxEntry.hpp"

#include <vector>

namespace kestrova {

/// One mailbox found by a `MailboxSearch`.
struct MailboxMatch {
    MailboxEntry entry;
    /// The entry's position in the searched list.
    int index = 0;
    /// Higher is better; may be negative, since long paths pay a penalty.
    int score = 0;
    /// Per display title, the character offsets within it that the query matched.
    std::vector<std::vector<int>> highlights;

    bool operator==(const MailboxMatch&) const = default;
};

} // namespace kestrova
