#pragma once

// Fuzzy matching of a typed query against candidate texts: the best in-order alignment of the
// query's characters over the text's, with bonuses for the start and word starts, more for runs,
// small costs for gaps and a late start. Case, diacritics and width never matter.

#include "core/matching/FuzzyKeys.hpp"
#include "core/matching/FuzzyScore.hpp"
#include "core/matching/FuzzyText.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::FuzzyMatch {

/// The query's characters without white space, each folded as `FuzzyText` folds its characters.
std::vector<std::string> queryKeys(std::string_view query);

/// The bonus of each character: 24 for the first; 12 for a letter or number after anything
/// else, for an uppercase after a lowercase, and where letters and numbers meet; else 0.
std::vector<int> bonuses(const std::vector<std::string>& characters);

/// The best alignment of the keys over the text, or nothing when they do not all occur in order.
/// No keys score 0 with no positions.
std::optional<FuzzyScore> score(const FuzzyKeys& keys, const FuzzyText& text);
/// The score of `score` without its positions, for ranking: only shown rows need highlights.
std::optional<int> rank(const FuzzyKeys& keys, const FuzzyText& text);
std::optional<FuzzyScore> score(const std::vector<std::string>& keys, const FuzzyText& text);
std::optional<FuzzyScore> score(const std::vector<std::string>& keys, std::string_view text);

/// A second text that ends the text: the same characters with the same bonuses from `start` on,
/// but for its first character, which has a text's first bonus (`firstBonus`, the highest bonus).
struct Tail {
    std::size_t start = 0;
    int firstBonus = 0;
    /// What a match in the tail scores more than a match in the whole text; not negative.
    int extra = 0;
};
/// The better of `rank` in the text and `rank` in the tail plus its extra, from one alignment
/// search: an alignment that starts in the tail may start as the tail's own would, and the rest of
/// the scoring is the same for both.
std::optional<int> rank(const FuzzyKeys& keys, const FuzzyText& text, const Tail& tail);

/// `score` of the query's keys in the text.
std::optional<FuzzyScore> scoreQuery(std::string_view query, std::string_view text);

} // namespace kestrova::FuzzyMatch
