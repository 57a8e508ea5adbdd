#pragma once

// Fuzzy matching of a typed query against candidate texts: the best in-order alignment of the
// query's characters over the text's, with bonuses for the start and word starts, more for runs,
// small costs for gaps and a late start. Case, diacritics and width never matter.

#include "core/matching/FuzzyKeys.hpp"
#include "core/matching/FuzzyScore.hpp"
#include "core/matching/FuzzyText.hpp"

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

/// `score` of the query's keys in the text.
std::optional<FuzzyScore> scoreQuery(std::string_view query, std::string_view text);

} // namespace kestrova::FuzzyMatch
