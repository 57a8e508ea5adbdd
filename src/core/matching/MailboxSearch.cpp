#include "core/matching/MailboxSearch.hpp"

#include "core/matching/FuzzyMatch.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <cstddef>
#include <fmt/format.h>
#include <limits>
#include <numeric>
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

/// Where the name ends the path as the same characters with the same bonuses after its first, so
/// that the path's ranking can score the name as well.
std::optional<FuzzyMatch::Tail> nameTail(const FuzzyText& name, const FuzzyText& path) {
    if (name.count() == 0 || name.count() > path.count()) {
        return std::nullopt;
    }
    const std::size_t start = path.count() - name.count();
    const auto offset = static_cast<std::ptrdiff_t>(start);
    if (!std::equal(name.folded.begin(), name.folded.end(), path.folded.begin() + offset) ||
        !std::equal(name.bonus.begin() + 1, name.bonus.end(), path.bonus.begin() + offset + 1)) {
        return std::nullopt;
    }
    return FuzzyMatch::Tail{start, name.bonus.front(), nameBonus};
}

/// The lowest and highest of the scores found so far, kept as they are found rather than in a
/// pass of their own.
struct ScoreRange {
    int lowest = std::numeric_limits<int>::max();
    int highest = std::numeric_limits<int>::min();

    void add(int score) {
        lowest = std::min(lowest, score);
        highest = std::max(highest, score);
    }
};

/// The entries best first, equal scores in list order. Scores span a few dozen points a key, so a
/// counting sort over that range beats comparing.
std::vector<MailboxSearch::Ranked> bestFirst(const std::vector<MailboxSearch::Ranked>& found,
                                             const ScoreRange& range) {
    if (found.empty()) {
        return {};
    }
    const auto slot = [best = range.highest](const MailboxSearch::Ranked& entry) {
        return static_cast<std::size_t>(best - entry.score);
    };
    // Where each score's entries begin in the result, best score first.
    std::vector<std::size_t> begins(static_cast<std::size_t>(range.highest - range.lowest) + 2, 0);
    for (const MailboxSearch::Ranked& entry : found) {
        ++begins[slot(entry) + 1];
    }
    std::partial_sum(begins.begin(), begins.end(), begins.begin());
    std::vector<MailboxSearch::Ranked> result(found.size());
    for (const MailboxSearch::Ranked& entry : found) {
        result[begins[slot(entry)]++] = entry;
    }
    return result;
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
        nameTails.push_back(nameTail(names.back(), paths.back()));
        penalties.push_back(lengthPenalty(entry, paths.back()));
        signatures.push_back(names.back().signature | paths.back().signature);
    }
}

std::optional<int> MailboxSearch::scoreApart(const FuzzyKeys& keys, std::size_t index) const {
    const std::optional<int> byName = FuzzyMatch::rank(keys, names[index]);
    const std::optional<int> byPath = FuzzyMatch::rank(keys, paths[index]);
    if (!byName) {
        return byPath;
    }
    return std::max(*byName + nameBonus, byPath.value_or(*byName + nameBonus));
}

std::vector<MailboxSearch::Ranked> MailboxSearch::ranked(const FuzzyKeys& keys) const {
    if (keys.empty()) {
        std::vector<Ranked> found;
        found.reserve(entries.size());
        for (std::size_t index = 0; index < entries.size(); ++index) {
            found.push_back({index, 0});
        }
        return found;
    }
    // Kept per thread: a one-letter query finds nearly every entry at each keystroke.
    thread_local std::vector<Ranked> found;
    found.clear();
    ScoreRange range;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if ((keys.signature & ~signatures[index]) != 0) {
            continue;
        }
        const std::optional<FuzzyMatch::Tail>& tail = nameTails[index];
        if (const std::optional<int> best =
                tail ? FuzzyMatch::rank(keys, paths[index], *tail) : scoreApart(keys, index)) {
            const int score = *best - penalties[index];
            range.add(score);
            found.push_back({index, score});
        }
    }
    return bestFirst(found, range);
}

std::vector<std::vector<int>> MailboxSearch::highlights(const FuzzyKeys& keys, const Ranked& ranked) const {
    const std::size_t index = ranked.index;
    std::vector<std::vector<int>> result(entries[index].displayPath.size());
    if (keys.empty()) {
        return result;
    }
    // The name's match stands when it made the score (a path match only replaces a better one),
    // so the path is scored again only when the name did not.
    const auto byName = FuzzyMatch::score(keys, names[index]);
    if (byName && byName->score + nameBonus - penalties[index] == ranked.score) {
        result.back() = byName->positions;
    } else if (const auto byPath = FuzzyMatch::score(keys, paths[index])) {
        result = pathHighlights(byPath->positions, starts[index]);
    }
    return result;
}

MailboxMatch MailboxSearch::match(const FuzzyKeys& keys, const Ranked& ranked) const {
    return {entries[ranked.index], static_cast<int>(ranked.index), ranked.score, highlights(keys, ranked)};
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
