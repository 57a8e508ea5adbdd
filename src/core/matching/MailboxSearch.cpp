#include "core/matching/MailboxSearch.hpp"

#include "core/matching/FuzzyMatch.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <optional>
#include <string>
#include <utility>

namespace kestrova {

namespace {

/// A name match must beat this much more than a path match to lose to it.
constexpr int nameBonus = 40;
constexpr int penaltyPerExtraTitle = 3;
constexpr int pathCharactersPerPenalty = 6;

std::vector<int> titleStarts(const std::vector<std::string>& titles) {
    std::vector<int> result;
    int start = 0;
    for (const std::string& title : titles) {
        result.push_back(start);
        start += static_cast<int>(text::characterCount(title)) + 1;
    }
    return result;
}

/// Each path position goes to the last title starting at or before it, as an offset in that title.
std::vector<std::vector<int>> pathHighlights(const std::vector<int>& positions,
                                             const std::vector<int>& starts) {
    std::vector<std::vector<int>> result(starts.size());
    for (int position : positions) {
        const auto after = std::upper_bound(starts.begin(), starts.end(), position);
        const std::size_t title =
            after == starts.begin() ? 0 : static_cast<std::size_t>(after - starts.begin() - 1);
        result[title].push_back(position - starts[title]);
    }
    return result;
}

int lengthPenalty(const MailboxEntry& entry, const FuzzyText& path) {
    const int extraTitles = std::max(static_cast<int>(entry.displayPath.size()) - 1, 0);
    return penaltyPerExtraTitle * extraTitles + static_cast<int>(path.count()) / pathCharactersPerPenalty;
}

} // namespace

MailboxSearch::MailboxSearch(std::vector<MailboxEntry> entries) : entries(std::move(entries)) {
    names.reserve(this->entries.size());
    paths.reserve(this->entries.size());
    starts.reserve(this->entries.size());
    for (const MailboxEntry& entry : this->entries) {
        names.emplace_back(entry.name());
        paths.emplace_back(fmt::format("{}", fmt::join(entry.displayPath, " ")));
        starts.push_back(titleStarts(entry.displayPath));
        const std::vector<std::string>& name = names.back().folded;
        const std::vector<std::string>& path = paths.back().folded;
        nameEndsPath.push_back(name.size() <= path.size() &&
                               std::equal(name.rbegin(), name.rend(), path.rbegin()));
    }
}

std::optional<int> MailboxSearch::bestScore(const FuzzyKeys& keys, std::size_t index) const {
    const std::optional<int> byPath = FuzzyMatch::rank(keys, paths[index]);
    if (!byPath && nameEndsPath[index]) {
        return std::nullopt;
    }
    std::optional<int> best;
    if (const auto byName = FuzzyMatch::rank(keys, names[index])) {
        best = *byName + nameBonus;
    }
    if (byPath && (!best || *byPath > *best)) {
        best = byPath;
    }
    return best;
}

std::vector<MailboxSearch::Ranked> MailboxSearch::ranked(const FuzzyKeys& keys) const {
    std::vector<Ranked> result;
    result.reserve(entries.size());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (keys.empty()) {
            result.push_back({index, 0});
        } else if (const std::optional<int> best = bestScore(keys, index)) {
            result.push_back({index, *best - lengthPenalty(entries[index], paths[index])});
        }
    }
    std::stable_sort(result.begin(), result.end(),
                     [](const Ranked& left, const Ranked& right) { return left.score > right.score; });
    return result;
}

MailboxMatch MailboxSearch::match(const FuzzyKeys& keys, const Ranked& ranked) const {
    const std::size_t index = ranked.index;
    MailboxMatch result{entries[index], static_cast<int>(index), ranked.score,
                        std::vector<std::vector<int>>(entries[index].displayPath.size())};
    if (keys.empty()) {
        return result;
    }
    // The same choice as `bestScore`, now with the positions.
    std::optional<int> best;
    if (const auto byName = FuzzyMatch::score(keys, names[index])) {
        best = byName->score + nameBonus;
        result.highlights.back() = byName->positions;
    }
    if (const auto byPath = FuzzyMatch::score(keys, paths[index]);
        byPath && (!best || byPath->score > *best)) {
        result.highlights = pathHighlights(byPath->positions, starts[index]);
    }
    return result;
}

std::vector<MailboxMatch> MailboxSearch::results(std::string_view query) const {
    const FuzzyKeys keys = FuzzyKeys::of(query);
    const std::vector<Ranked> order = ranked(keys);
    std::vector<MailboxMatch> matches;
    matches.reserve(order.size());
    for (const Ranked& entry : order) {
        matches.push_back(match(keys, entry));
    }
    return matches;
}

} // namespace kestrova
