#pragma once

#include "core/mail/MailboxEntry.hpp"
#include "core/matching/FuzzyText.hpp"
#include "core/matching/MailboxMatch.hpp"

#include <string_view>
#include <vector>

namespace kestrova {

/// A mailbox list prepared once for ranking against what the user types, by the mailbox's name
/// and by its whole display path.
struct MailboxSearch {
    std::vector<MailboxEntry> entries;
    /// Per entry, its name prepared for matching.
    std::vector<FuzzyText> names;
    /// Per entry, its display titles joined with one blank, prepared for matching.
    std::vector<FuzzyText> paths;
    /// Per entry, the character offset in the joined path at which each display title begins.
    std::vector<std::vector<int>> starts;

    explicit MailboxSearch(std::vector<MailboxEntry> entries);

    /// The matching entries, best first; equal scores keep list order. A query without keys
    /// lists every entry in order with score 0.
    std::vector<MailboxMatch> results(std::string_view query) const;
};

} // namespace kestrova
