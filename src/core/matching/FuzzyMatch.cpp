#include "core/matching/FuzzyMatch.hpp"

#include "core/matching/FoldedCharacter.hpp"
#include "core/matching/FuzzyKeys.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

    /// Whether the text may hold every key: most texts that do not are turned away here.
    bool mayHoldAll() const { return (keys.signature & ~text.signature) == 0; }

    /// One linear pass: whether every key occurs in order, before any table is built.
    bool holdsInOrder() const {
        if (!mayHoldAll()) {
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

/// A place where a key can end: its text position, the best score of the keys up to it ending
/// there, and where in the previous key's cells that alignment's previous key ended.
struct Cell {
    std::size_t position = 0;
    int score = 0;
    int from = noPredecessor;
};

/// The cells of every key, key after key: only the positions that hold a key and that an
/// alignment of the keys before it reaches, which in a typical text are a few a key. The storage
/// is kept per thread, so scoring a list does not allocate per candidate.
class Cells {
public:
    /// Room for `keyCount` keys of at most `perKey` cells each.
    Cells(std::size_t keyCount, std::size_t perKey) {
        thread_local std::vector<Cell> storage;
        thread_local std::vector<std::size_t> beginStorage;
        if (storage.size() < keyCount * perKey) {
            storage.resize(keyCount * perKey);
        }
        if (beginStorage.size() < keyCount + 1) {
            beginStorage.resize(keyCount + 1);
        }
        cells = storage.data();
        begins = beginStorage.data();
        begins[0] = 0;
    }

    const Cell* begin(std::size_t key) const { return cells + begins[key]; }
    const Cell* end(std::size_t key) const { return cells + begins[key + 1]; }
    bool empty(std::size_t key) const { return begins[key] == begins[key + 1]; }
    const Cell& at(std::size_t key, int index) const {
        return cells[begins[key] + static_cast<std::size_t>(index)];
    }

    /// Starts the cells of `key`, which follow those of the key before.
    void open(std::size_t key) { begins[key + 1] = begins[key]; }
    void add(std::size_t key, Cell cell) { cells[begins[key + 1]++] = cell; }

private:
    Cell* cells = nullptr;
    std::size_t* begins = nullptr;
};

/// A choice among predecessor cells: a later offer replaces the choice only when strictly
/// better, so the order of the offers decides ties.
struct Link {
    int value = 0;
    int from = noPredecessor;

    bool found() const { return from != noPredecessor; }

    void offer(int predecessorScore, int change, std::ptrdiff_t index) {
        if (!found() || predecessorScore + change > value) {
            value = predecessorScore + change;
            from = static_cast<int>(index);
        }
    }
};

/// The score of the first key at `position` of a text: a late start costs a little.
int startScore(int bonus, std::size_t position) {
    return matchScore + bonus - static_cast<int>(std::min<std::size_t>(position, maxLateStartCost));
}

/// The score of the first key at `position` inside a tail that begins at `tailStart`: the tail's
/// own start. A start in the tail never scores less as the tail's own: its extra is not negative,
/// its first bonus is a text's first, the highest, and its late start is no later.
int tailStartScore(const Tail& tail, const int* bonus, std::size_t tailStart, std::size_t position) {
    const int first = position == tailStart ? tail.firstBonus : bonus[position];
    return tail.extra + startScore(first, position - tailStart);
}

/// Calls `visit` with each position in [from, to) that holds the first key.
template <typename Visit>
void forEachStart(const KeyMatcher& matches, std::size_t from, std::size_t to, Visit visit) {
    for (std::size_t j = from; j < to; ++j) {
        if (matches(0, j)) {
            visit(j);
        }
    }
}

/// Where a tail begins in a band [0, last]: past it when there is no tail.
std::size_t tailStartIn(const Tail* tail, std::size_t last) {
    return tail == nullptr ? last + 1 : std::min(tail->start, last + 1);
}

/// The first key's cells over its band [0, last]; inside a `tail`, a start is the tail's own.
void fillFirstKey(Cells& cells, const KeyMatcher& matches, const FuzzyText& text, std::size_t last,
                  const Tail* tail) {
    const int* bonus = text.bonus.data();
    const std::size_t tailStart = tailStartIn(tail, last);
    cells.open(0);
    forEachStart(matches, 0, tailStart, [&](std::size_t j) { cells.add(0, {j, startScore(bonus[j], j)}); });
    forEachStart(matches, tailStart, last + 1, [&](std::size_t j) {
        cells.add(0, {j, tailStartScore(*tail, bonus, tailStart, j)});
    });
}

/// A lone key's best alignment is its best start (leftmost on ties), found in one pass without
/// cells: a one-letter query matches nearly every candidate, so this is its whole cost.
std::optional<FuzzyScore> alignLoneKey(const KeyMatcher& matches, const FuzzyText& text, bool withPositions,
                                       const Tail* tail) {
    const int* bonus = text.bonus.data();
    const std::size_t length = text.count();
    const std::size_t tailStart = tailStartIn(tail, length - 1);
    Link best;
    const auto before = [&](std::size_t j) {
        best.offer(startScore(bonus[j], j), 0, static_cast<std::ptrdiff_t>(j));
    };
    const auto inTail = [&](std::size_t j) {
        best.offer(tailStartScore(*tail, bonus, tailStart, j), 0, static_cast<std::ptrdiff_t>(j));
    };
    // When a tail's extra outweighs what any two starts can differ by, every start in the tail
    // beats every start before it, so the text before is read only when the tail lacks the key.
    // Positions, whose ties this would change, are never asked for with a tail.
    constexpr int widestStartSpread = FoldedCharacter::startBonus + maxLateStartCost;
    if (tail != nullptr && tail->extra > widestStartSpread) {
        forEachStart(matches, tailStart, length, inTail);
        if (!best.found()) {
            forEachStart(matches, 0, tailStart, before);
        }
    } else {
        forEachStart(matches, 0, tailStart, before);
        forEachStart(matches, tailStart, length, inTail);
    }
    if (!best.found()) {
        return std::nullopt;
    }
    FuzzyScore result{best.value, {}};
    if (withPositions) {
        result.positions.push_back(best.from);
    }
    return result;
}

/// The cells of `key` over its band up to `last`, each linked to the best cell of the key before:
/// the adjacent position, then gaps of 1, 2 and 3, then the best of the farther ones (leftmost
/// on ties), a later choice replacing an earlier one only when strictly better.
void fillKey(Cells& cells, const KeyMatcher& matches, const FuzzyText& text, std::size_t key,
             std::size_t last) {
    const Cell* const previous = cells.begin(key - 1);
    const Cell* const previousEnd = cells.end(key - 1);
    const Cell* far = previous;  // the first cell not yet taken into `farthest`
    const Cell* near = previous; // the first cell at or after the current position
    Link farthest;
    cells.open(key);
    for (std::size_t j = previous->position + 1; j <= last; ++j) {
        if (!matches(key, j)) {
            continue;
        }
        for (; far != previousEnd && far->position + farGap <= j; ++far) {
            farthest.offer(far->score, 0, far - previous);
        }
        while (near != previousEnd && near->position < j) {
            ++near;
        }
        Link best;
        for (const Cell* cell = near; cell != far;) {
            --cell;
            const std::size_t gap = j - cell->position - 1;
            best.offer(cell->score, gap == 0 ? adjacentLink : -nearLinkCosts[gap - 1], cell - previous);
        }
        if (farthest.found()) {
            best.offer(farthest.value, -farLinkCost, farthest.from);
        }
        if (best.found()) {
            cells.add(key, {j, matchScore + text.bonus[j] + best.value, best.from});
        }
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
    if (keyCount == 1) {
        return matches.mayHoldAll() ? alignLoneKey(matches, text, withPositions, tail) : std::nullopt;
    }
    if (!matches.holdsInOrder()) {
        return std::nullopt;
    }
    // Key i can only end in its band i … i + slack: the other keys need the room before and after.
    const std::size_t slack = length - keyCount;
    Cells cells(keyCount, slack + 1);
    fillFirstKey(cells, matches, text, slack, tail);
    for (std::size_t key = 1; key < keyCount; ++key) {
        if (cells.empty(key - 1)) {
            return std::nullopt;
        }
        fillKey(cells, matches, text, key, key + slack);
    }
    Link end; // the best last cell, leftmost on ties
    const Cell* const last = cells.begin(keyCount - 1);
    for (const Cell* cell = last; cell != cells.end(keyCount - 1); ++cell) {
        end.offer(cell->score, 0, cell - last);
    }
    if (!end.found()) {
        return std::nullopt;
    }
    FuzzyScore result{end.value, {}};
    if (!withPositions) {
        return result;
    }
    result.positions.resize(keyCount);
    int index = end.from;
    for (std::size_t key = keyCount; key-- > 0;) {
        const Cell& cell = cells.at(key, index);
        result.positions[key] = static_cast<int>(cell.position);
        index = cell.from;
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
