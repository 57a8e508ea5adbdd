#pragma once

#include "core/mail/MailboxEntry.hpp"
#include "core/matching/FuzzyKeys.hpp"
#include "core/matching/FuzzyText.hpp"
#include "core/matching/MailboxMatch.hpp"

#include <cstddef>
#include <optional>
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

    /// Per entry, whether its name's characters end its path's, so that keys missing from the
    /// path are missing from the name too.
    std::vector<bool> nameEndsPath;

    /// One matching entry by its position in the list.
    struct Ranked {
        std::size_t index = 0;
        int score = 0;
        bool operator==(const Ranked&) const = default;
    };

    explicit MailboxSearch(std::vector<MailboxEntry> entries);

    /// The matching entries, best first; equal scores keep list order. A query without keys
    /// lists every entry in order with score 0.
    std::vector<Ranked> ranked(const FuzzyKeys& keys) const;
    /// The match of one ranked entry, with its entry and highlights: made for shown rows only.
    MailboxMatch match(const FuzzyKeys& keys, const Ranked& ranked) const;
    /// `ranked`, every entry made into its match.
    std::vector<MailboxMatch> results(std::string_view query) const;

private:
    /// The entry's score by name or by path, the name's counting `nameBonus` more; nothing when
    /// neither matches.
    std::optional<int> bestScore(const FuzzyKeys& keys, std::size_t index) const;
};

} // namespace kestrova
