#include "core/matching/FuzzyMatch.hpp"

#include "core/matching/FoldedCharacter.hpp"
#include "core/matching/FuzzyKeys.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

namespace kestrova::FuzzyMatch {

namespace {

constexpr int matchScore = 16;
constexpr int adjacentLink = 10;
/// The cost of a link over a gap of 1, 2 and 3 characters; wider gaps all cost `farLinkCost`.
constexpr int nearLinkCosts[] = {2, 4, 6};
constexpr int farLinkCost = 8;
constexpr std::size_t farGap = 5;
constexpr int maxLateStartCost = 6;
/// Lies below every reachable score.
constexpr int unreachable = std::numeric_limits<int>::min();
constexpr int noPredecessor = -1;

/// Compares keys with a text's characters by their codes, falling back to the strings only for
/// the long characters whose codes are hashes.
class KeyMatcher {
public:
    KeyMatcher(const FuzzyKeys& keys, const FuzzyText& text)
        : keys(keys), text(text), keyCodes(keys.codes.data()), textCodes(text.codes.data()) {}

    bool operator()(std::size_t key, std::size_t position) const {
        return keyCodes[key] == textCodes[position] &&
               (!FuzzyText::isHashed(keyCodes[key]) || keys.keys[key] == text.folded[position]);
    }

    /// One linear pass: whether every key occurs in order, before any table is built.
    bool holdsInOrder() const {
        if ((keys.signature & ~text.signature) != 0) {
            return false;
        }
        const std::size_t keyCount = keys.count();
        const std::size_t length = text.count();
        std::size_t key = 0;
        std::uint64_t wanted = keyCodes[0];
        for (std::size_t position = 0; position < length; ++position) {
            if (textCodes[position] == wanted && (*this)(key, position)) {
                if (++key == keyCount) {
                    return true;
                }
                wanted = keyCodes[key];
            }
        }
        return false;
    }

private:
    const FuzzyKeys& keys;
    const FuzzyText& text;
    const std::uint64_t* keyCodes;
    const std::uint64_t* textCodes;
};

/// Row-major m × n tables of the best score of keys 0…i ending at j, and its predecessor. Key i
/// can only end at j in its band i … n − m + i (the other keys need the room before and after),
/// so only the band is computed, and only the band and the few cells left of it that the links
/// reach are ever read. The storage is kept per thread and never cleared in full, so scoring a
/// list neither allocates nor wipes m × n cells per candidate.
class Tables {
public:
    Tables(std::size_t rows, std::size_t columns) : columns(columns) {
        thread_local std::vector<int> scoreStorage;
        thread_local std::vector<int> predecessorStorage;
        if (scoreStorage.size() < rows * columns) {
            scoreStorage.resize(rows * columns);
            predecessorStorage.resize(rows * columns);
        }
        scores = scoreStorage.data();
        predecessors = predecessorStorage.data();
    }

    int& score(std::size_t row, std::size_t column) { return scores[row * columns + column]; }
    int& predecessor(std::size_t row, std::size_t column) { return predecessors[row * columns + column]; }

private:
    std::size_t columns;
    int* scores = nullptr;
    int* predecessors = nullptr;
};

/// A choice among predecessor positions: a later offer replaces the choice only when strictly
/// better, so the order of the offers decides ties.
struct Link {
    int value = 0;
    int from = noPredecessor;

    bool found() const { return from != noPredecessor; }

    void offer(int predecessorScore, int change, std::size_t position) {
        if (predecessorScore == unreachable) {
            return;
        }
        if (!found() || predecessorScore + change > value) {
            value = predecessorScore + change;
            from = static_cast<int>(position);
        }
    }
};

/// Fills row `key` over its band [key, last]; every cell of the band is written.
void fillRow(Tables& tables, const KeyMatcher& matches, const FuzzyText& text, std::size_t key,
             std::size_t last) {
    // The links reach up to `farGap` cells left of the previous row's band: those hold nothing.
    for (std::size_t column = key - 1 - std::min(key - 1, farGap - 1); column < key - 1; ++column) {
        tables.score(key - 1, column) = unreachable;
    }
    Link far; // the largest score at p ≤ j − 5, leftmost on ties, taken in whether or not j matches
    for (std::size_t j = key; j <= last; ++j) {
        tables.score(key, j) = unreachable;
        if (j >= farGap) {
            far.offer(tables.score(key - 1, j - farGap), 0, j - farGap);
        }
        if (!matches(key, j)) {
            continue;
        }
        Link best;
        best.offer(tables.score(key - 1, j - 1), adjacentLink, j - 1);
        for (std::size_t gap = 1; gap <= std::size(nearLinkCosts) && gap < j; ++gap) {
            best.offer(tables.score(key - 1, j - 1 - gap), -nearLinkCosts[gap - 1], j - 1 - gap);
        }
        if (far.found()) {
            best.offer(far.value, -farLinkCost, static_cast<std::size_t>(far.from));
        }
        if (best.found()) {
            tables.score(key, j) = matchScore + text.bonus[j] + best.value;
            tables.predecessor(key, j) = best.from;
        }
    }
}

/// The score of the first key at `position` of a text: a late start costs a little.
int startScore(int bonus, std::size_t position) {
    return matchScore + bonus - static_cast<int>(std::min<std::size_t>(position, maxLateStartCost));
}

/// Fills the first key's row over its band [0, last]; inside a `tail`, a start is the tail's own.
void fillFirstRow(Tables& tables, const KeyMatcher& matches, const FuzzyText& text, std::size_t last,
                  const Tail* tail) {
    const int* bonus = text.bonus.data();
    const std::size_t tailStart = tail == nullptr ? last + 1 : std::min(tail->start, last + 1);
    for (std::size_t j = 0; j < tailStart; ++j) {
        tables.score(0, j) = matches(0, j) ? startScore(bonus[j], j) : unreachable;
    }
    if (tailStart > last) {
        return;
    }
    // A start in the tail never scores less as the tail's own: its extra is not negative, its first
    // bonus is a text's first, the highest, and its late start is no later.
    const int extra = tail->extra; // kept in a register: the table's stores cannot change it
    tables.score(0, tailStart) =
        matches(0, tailStart) ? extra + startScore(tail->firstBonus, 0) : unreachable;
    for (std::size_t j = tailStart + 1; j <= last; ++j) {
        tables.score(0, j) = matches(0, j) ? extra + startScore(bonus[j], j - tailStart) : unreachable;
    }
}

/// The best alignment, with its positions only when `withPositions`: ranking needs the score
/// alone, and only the rows shown need the letters to highlight. With a `tail`, starts in the tail
/// score as the tail's own (see `rank`); positions are then meaningless and never asked for.
std::optional<FuzzyScore> align(const FuzzyKeys& keys, const FuzzyText& text, bool withPositions,
                                const Tail* tail = nullptr) {
    const std::size_t keyCount = keys.count();
    const std::size_t length = text.count();
    if (keyCount == 0) {
        return FuzzyScore{};
    }
    if (length < keyCount) {
        return std::nullopt;
    }
    const KeyMatcher matches(keys, text);
    if (!matches.holdsInOrder()) {
        return std::nullopt;
    }
    const std::size_t slack = length - keyCount; // each band spans slack + 1 columns
    Tables tables(keyCount, length);
    fillFirstRow(tables, matches, text, slack, tail);
    for (std::size_t key = 1; key < keyCount; ++key) {
        fillRow(tables, matches, text, key, key + slack);
    }
    Link end; // the best last position, leftmost on ties
    for (std::size_t j = keyCount - 1; j < length; ++j) {
        end.offer(tables.score(keyCount - 1, j), 0, j);
    }
    if (!end.found()) {
        return std::nullopt;
    }
    FuzzyScore result{end.value, {}};
    if (!withPositions) {
        return result;
    }
    result.positions.resize(keyCount);
    int position = end.from;
    for (std::size_t key = keyCount; key-- > 0;) {
        result.positions[key] = position;
        position = tables.predecessor(key, static_cast<std::size_t>(position));
    }
    return result;
}

} // namespace

std::vector<std::string> queryKeys(std::string_view query) {
    return FuzzyKeys::of(query).keys;
}

std::vector<int> bonuses(const std::vector<std::string>& characters) {
    std::vector<int> result;
    result.reserve(characters.size());
    std::optional<FoldedCharacter> previous;
    for (const std::string& character : characters) {
        FoldedCharacter current = FoldedCharacter::of(character);
        result.push_back(FoldedCharacter::bonus(previous ? &*previous : nullptr, current));
        previous = std::move(current);
    }
    return result;
}

std::optional<FuzzyScore> score(const FuzzyKeys& keys, const FuzzyText& text) {
    return align(keys, text, true);
}

std::optional<int> rank(const FuzzyKeys& keys, const FuzzyText& text) {
    const std::optional<FuzzyScore> found = align(keys, text, false);
    return found ? std::optional(found->score) : std::nullopt;
}

std::optional<int> rank(const FuzzyKeys& keys, const FuzzyText& text, const Tail& tail) {
    if (keys.empty()) {
        return tail.extra;
    }
    const std::optional<FuzzyScore> found = align(keys, text, false, &tail);
    return found ? std::optional(found->score) : std::nullopt;
}

std::optional<FuzzyScore> score(const std::vector<std::string>& keys, const FuzzyText& text) {
    return score(FuzzyKeys(keys), text);
}

std::optional<FuzzyScore> score(const std::vector<std::string>& keys, std::string_view text) {
    return score(keys, FuzzyText(text));
}

std::optional<FuzzyScore> scoreQuery(std::string_view query, std::string_view text) {
    return score(FuzzyKeys::of(query), FuzzyText(text));
}

} // namespace kestrova::FuzzyMatch
