#pragma once

#include "core/mail/MailboxEntry.hpp"
#include "core/matching/FuzzyKeys.hpp"
#include "core/matching/FuzzyMatch.hpp"
#include "core/matching/FuzzyText.hpp"
#include "core/matching/MailboxMatch.hpp"

#include <cstddef>
#include <cstdint>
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

    /// Per entry, where its name ends its path with the same characters and bonuses, so that one
    /// ranking of the path scores the name too; nothing when the two must be ranked apart.
    std::vector<std::optional<FuzzyMatch::Tail>> nameTails;
    /// Per entry, what its length costs its score.
    std::vector<int> penalties;
    /// Per entry, the signatures of its name and path together, side by side so that the many
    /// entries that lack a key are turned away without reaching their texts.
    std::vector<std::uint64_t> signatures;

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
    /// Per display title of an entry that `ranked` gave, the offsets in it that the query matched:
    /// worked out for shown rows only.
    std::vector<std::vector<int>> highlights(const FuzzyKeys& keys, const Ranked& ranked) const;
    /// The match of one ranked entry, with a copy of its entry and its highlights.
    MailboxMatch match(const FuzzyKeys& keys, const Ranked& ranked) const;
    /// `ranked`, every entry made into its match.
    std::vector<MailboxMatch> results(std::string_view query) const;

private:
    /// The entry's score by name or by path, the name's counting `nameBonus` more, before its
    /// length penalty, from two rankings; nothing when neither matches.
    std::optional<int> scoreApart(const FuzzyKeys& keys, std::size_t index) const;
};

} // namespace kestrova
