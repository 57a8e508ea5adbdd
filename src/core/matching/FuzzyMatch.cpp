#include "core/matching/FuzzyMatch.hpp"

#include "core/support/Text.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>

namespace kestrova::FuzzyMatch {

namespace {

constexpr int startBonus = 24;
constexpr int wordBonus = 12;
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

struct CharacterClass {
    bool letter = false;
    bool number = false;
    bool lowercase = false;
    bool uppercase = false;

    explicit CharacterClass(const std::string& character)
        : letter(text::isLetterCharacter(character)), number(text::isNumberCharacter(character)),
          lowercase(text::isLowercaseCharacter(character)), uppercase(text::isUppercaseCharacter(character)) {
    }

    bool alphanumeric() const { return letter || number; }
};

int bonus(const CharacterClass& previous, const CharacterClass& current) {
    if (!previous.alphanumeric()) {
        return current.alphanumeric() ? wordBonus : 0;
    }
    if (previous.lowercase && current.uppercase) {
        return wordBonus;
    }
    if ((previous.letter && current.number) || (previous.number && current.letter)) {
        return wordBonus;
    }
    return 0;
}

/// Compares keys with a text's characters by their codes, falling back to the strings only for
/// the long characters whose codes are hashes.
class KeyMatcher {
public:
    KeyMatcher(const std::vector<std::string>& keys, const FuzzyText& text)
        : keys(keys), text(text), textCodes(text.codes.data()) {
        // Kept per thread: scoring a list must not allocate for every candidate.
        thread_local std::vector<std::uint64_t> codeStorage;
        codeStorage.clear();
        for (const std::string& key : keys) {
            codeStorage.push_back(FuzzyText::code(key));
            signature |= FuzzyText::signatureBit(codeStorage.back());
        }
        keyCodes = codeStorage.data();
    }

    bool operator()(std::size_t key, std::size_t position) const {
        return keyCodes[key] == textCodes[position] &&
               (!FuzzyText::isHashed(keyCodes[key]) || keys[key] == text.folded[position]);
    }

    /// One linear pass: whether every key occurs in order, before any table is built.
    bool holdsInOrder() const {
        if ((signature & ~text.signature) != 0) {
            return false;
        }
        const std::size_t keyCount = keys.size();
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
    const std::vector<std::string>& keys;
    const FuzzyText& text;
    const std::uint64_t* textCodes;
    const std::uint64_t* keyCodes = nullptr;
    std::uint64_t signature = 0;
};

/// Row-major m × n tables of the best score of keys 0…i ending at j, and its predecessor. The
/// storage is kept per thread, so scoring a list does not allocate per candidate.
class Tables {
public:
    Tables(std::size_t rows, std::size_t columns) : columns(columns) {
        thread_local std::vector<int> scoreStorage;
        thread_local std::vector<int> predecessorStorage;
        scoreStorage.assign(rows * columns, unreachable);
        predecessorStorage.assign(rows * columns, noPredecessor);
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

void fillRow(Tables& tables, const KeyMatcher& matches, const FuzzyText& text, std::size_t key) {
    Link far; // the largest score at p ≤ j − 5, leftmost on ties, taken in whether or not j matches
    for (std::size_t j = key; j < text.count(); ++j) {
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

} // namespace

std::vector<std::string> queryKeys(std::string_view query) {
    return text::matchingFoldedCharacters(text::removingWhiteSpaceCharacters(query));
}

std::vector<int> bonuses(const std::vector<std::string>& characters) {
    std::vector<int> result;
    result.reserve(characters.size());
    std::optional<CharacterClass> previous;
    for (const std::string& character : characters) {
        const CharacterClass current(character);
        result.push_back(previous ? bonus(*previous, current) : startBonus);
        previous = current;
    }
    return result;
}

std::optional<FuzzyScore> score(const std::vector<std::string>& keys, const FuzzyText& text) {
    const std::size_t keyCount = keys.size();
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
    Tables tables(keyCount, length);
    for (std::size_t j = 0; j < length; ++j) {
        if (matches(0, j)) {
            tables.score(0, j) =
                matchScore + text.bonus[j] - static_cast<int>(std::min<std::size_t>(j, maxLateStartCost));
        }
    }
    for (std::size_t key = 1; key < keyCount; ++key) {
        fillRow(tables, matches, text, key);
    }
    Link end; // the best last position, leftmost on ties
    for (std::size_t j = keyCount - 1; j < length; ++j) {
        end.offer(tables.score(keyCount - 1, j), 0, j);
    }
    if (!end.found()) {
        return std::nullopt;
    }
    FuzzyScore result{end.value, std::vector<int>(keyCount)};
    int position = end.from;
    for (std::size_t key = keyCount; key-- > 0;) {
        result.positions[key] = position;
        position = tables.predecessor(key, static_cast<std::size_t>(position));
    }
    return result;
}

std::optional<FuzzyScore> score(const std::vector<std::string>& keys, std::string_view text) {
    return score(keys, FuzzyText(text));
}

std::optional<FuzzyScore> scoreQuery(std::string_view query, std::string_view text) {
    return score(queryKeys(query), text);
}

} // namespace kestrova::FuzzyMatch
