/*
 * Turns a library into a ranked list for a typed query. The constructor keeps the insertable
 * snippets in name order and prepares a folded name and body for each, so the three vectors share
 * one index. A query then goes through rows, which shows recent snippets when there are no search
 * keys and otherwise hands over to matches. There each name is tried first and the body only if
 * the name fails, so a snippet appears at most once. Nothing is refreshed later: a changed library
 * needs a new picker.
 */
#include "core/snippets/SnippetPicker.hpp"

#include "core/matching/FuzzyMatch.hpp"
#include "core/snippets/SnippetRules.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <memory>
#include <set>
#include <tuple>
#include <unicode/brkiter.h>
#include <unicode/utext.h>

namespace kestrova {
namespace {

/// Characters shown on either side of the query in an excerpt.
constexpr std::size_t excerptContext = 30;
constexpr std::string_view ellipsis = "\u2026";

SnippetRow plainRow(const Snippet& snippet, SnippetSection section) {
    return SnippetRow{snippet, section, {}, std::nullopt};
}

// A character here is a whole grapheme cluster and may hold several scalars. A carriage return
// with its line feed is one cluster of two bytes, so it takes the decoding path and excerpt
// replaces it with a single space.
bool holdsLineBreak(std::string_view character) {
    if (character.size() == 1) {
        return SnippetRules::isLineBreak(static_cast<unsigned char>(character.front()));
    }
    const std::u32string scalars = text::scalars(character);
    return std::any_of(scalars.begin(), scalars.end(), SnippetRules::isLineBreak);
}

/// The folds of `query` occur in `codes` from `at` on; a hashed code is confirmed on the fold of
/// the character itself, which `fold(index)` gives.
template <typename Fold>
bool runAt(const std::vector<std::uint64_t>& codes, const std::vector<std::string>& folded,
           const std::vector<std::uint64_t>& queryCodes, std::size_t at, Fold fold) {
    // The subtraction is unsigned, so at must not exceed codes.size(). An empty query passes this
    // test and matches at any such position.
    if (codes.size() - at < queryCodes.size()) {
        return false;
    }
    for (std::size_t index = 0; index < queryCodes.size(); ++index) {
        if (codes[at + index] != queryCodes[index]) {
            return false;
        }
        // Two different characters can share a hashed code, so equality of codes is not enough for
        // these. The fold is computed only here, which keeps the usual comparison to integers.
        if (FuzzyText::isHashed(queryCodes[index]) && fold(at + index) != folded[index]) {
            return false;
        }
    }
    return true;
}

} // namespace

SnippetPicker::SnippetPicker(const SnippetLibrary& library, std::vector<std::string> recent,
                             const icu::Locale& locale)
    : recent_(std::move(recent)) {
    // sorted returns copies, so moving out of them leaves the library untouched.
    for (Snippet& snippet : library.sorted(locale)) {
        if (SnippetLibrary::canInsert(snippet)) {
            snippets_.push_back(std::move(snippet));
        }
    }
    names_.reserve(snippets_.size());
    bodies_.reserve(snippets_.size());
    for (const Snippet& snippet : snippets_) {
        // Names and bodies are added in the order of snippets_, because matches reads all three at
        // the same index.
        names_.emplace_back(snippet.name);
        bodies_.push_back(prepare(snippet.body));
    }
}

SnippetPicker::PreparedBody SnippetPicker::prepare(std::string_view body) {
    PreparedBody prepared;
    // Segmenting the UTF-8 in place gives byte offsets directly, with no string per character:
    // bodies run to 20,000 characters and a picker holds a thousand of them.
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<UText, decltype(&utext_close)> utf8(
        utext_openUTF8(nullptr, body.data(), static_cast<int64_t>(body.size()), &status), utext_close);
    const std::unique_ptr<icu::BreakIterator> characters(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_SUCCESS(status)) {
        characters->setText(utf8.get(), status);
    }
    // On failure both vectors stay empty, and excerpt then finds no first character and gives
    // nothing. An empty body instead ends with the single start 0.
    if (U_FAILURE(status)) {
        return prepared;
    }
    for (int32_t start = characters->first(), end = characters->next(); end != icu::BreakIterator::DONE;
         start = end, end = characters->next()) {
        const auto from = static_cast<std::size_t>(start);
        prepared.starts.push_back(from);
        prepared.codes.push_back(
            FuzzyText::code(text::matchingFolded(body.substr(from, static_cast<std::size_t>(end) - from))));
    }
    // The closing entry lets the last character be cut out like the others: "ab" has starts 0, 1,
    // 2, and character 1 runs from 1 to 2.
    prepared.starts.push_back(body.size());
    return prepared;
}

SnippetPicker::FoldedQuery SnippetPicker::foldedTrimmed(std::string_view query) {
    FoldedQuery folded{text::matchingFoldedCharacters(SnippetRules::trimmingHorizontalSpace(query)), {}};
    for (const std::string& character : folded.folded) {
        // Query and body characters must be folded and coded the same way, or the integer
        // comparison in runAt would miss equal text.
        folded.codes.push_back(FuzzyText::code(character));
    }
    return folded;
}

std::vector<SnippetRow> SnippetPicker::rows(std::string_view query) const {
    if (!FuzzyMatch::queryKeys(query).empty()) {
        return matches(query);
    }
    std::vector<SnippetRow> result;
    std::set<std::string> listed;
    for (const std::string& id : recent_) {
        // The limit counts rows that were listed, not ids that were read. With recent ids x, a, a,
        // b, c, where x is not offered, the section still shows a, b and c.
        if (listed.size() == recentCount) {
            break;
        }
        const auto found = std::find_if(snippets_.begin(), snippets_.end(),
                                        [&](const Snippet& snippet) { return snippet.id == id; });
        if (found != snippets_.end() && listed.insert(id).second) {
            result.push_back(plainRow(*found, SnippetSection::recent));
        }
    }
    for (const Snippet& snippet : snippets_) {
        if (!listed.contains(snippet.id)) {
            result.push_back(plainRow(snippet, SnippetSection::snippets));
        }
    }
    return result;
}

std::vector<SnippetRow> SnippetPicker::matches(std::string_view query) const {
    const std::vector<std::string> keys = FuzzyMatch::queryKeys(query);
    std::vector<SnippetRow> result;
    if (keys.empty()) {
        for (const Snippet& snippet : snippets_) {
            result.push_back(plainRow(snippet, SnippetSection::snippets));
        }
        return result;
    }
    const FoldedQuery folded = foldedTrimmed(query);
    struct Ranked {
        Quality quality;
        int score;
        std::size_t index;
        SnippetRow row;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(snippets_.size());
    for (std::size_t index = 0; index < snippets_.size(); ++index) {
        const Snippet& snippet = snippets_[index];
        // A fuzzy name match wins even when the body holds the query literally, and such a row has
        // highlights but no excerpt.
        if (std::optional<FuzzyScore> scored = FuzzyMatch::score(keys, names_[index])) {
            ranked.push_back(
                {quality(folded, names_[index]), scored->score, index,
                 SnippetRow{snippet, SnippetSection::snippets, std::move(scored->positions), std::nullopt}});
        } else if (std::optional<std::string> around = excerpt(folded, snippet.body, bodies_[index])) {
            // Body matches share the lowest quality and score 0, so they follow all name matches
            // and keep name order among themselves.
            ranked.push_back({Quality::text, 0, index,
                              SnippetRow{snippet, SnippetSection::snippets, {}, std::move(around)}});
        }
    }
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& left, const Ranked& right) {
        // Quality and score are swapped between the sides to sort downwards, while the index sorts
        // upwards. A prefix match with score 5 thus precedes a word start with score 40, and equal
        // ones stay in name order.
        return std::tie(right.quality, right.score, left.index) <
               std::tie(left.quality, left.score, right.index);
    });
    for (Ranked& entry : ranked) {
        result.push_back(std::move(entry.row));
    }
    return result;
}

SnippetPicker::Quality SnippetPicker::quality(std::string_view query, std::string_view name) {
    return quality(foldedTrimmed(query), FuzzyText(name));
}

SnippetPicker::Quality SnippetPicker::quality(const FoldedQuery& query, const FuzzyText& name) {
    const auto fold = [&](std::size_t index) { return name.folded[index]; };
    if (runAt(name.codes, query.folded, query.codes, 0, fold)) {
        return Quality::prefix;
    }
    // Word starts are exactly the characters the matcher gives a bonus.
    for (std::size_t at = 1; at < name.count(); ++at) {
        if (name.bonus[at] > 0 && runAt(name.codes, query.folded, query.codes, at, fold)) {
            return Quality::wordStart;
        }
    }
    return Quality::letters;
}

std::optional<std::string> SnippetPicker::excerpt(std::string_view query, std::string_view body) {
    // Prepares the body anew for this one call; matches uses the overload that takes the stored
    // preparation.
    return excerpt(foldedTrimmed(query), body, prepare(body));
}

std::optional<std::string> SnippetPicker::excerpt(const FoldedQuery& query, std::string_view body,
                                                  const PreparedBody& prepared) {
    if (query.codes.empty()) {
        return std::nullopt;
    }
    const auto characterAt = [&](std::size_t index) {
        return body.substr(prepared.starts[index], prepared.starts[index + 1] - prepared.starts[index]);
    };
    const auto fold = [&](std::size_t index) { return text::matchingFolded(characterAt(index)); };
    const std::size_t count = prepared.codes.size();
    std::optional<std::size_t> found;
    // Each round looks for the query's first code and then checks the whole run there. A failed
    // run resumes one character further on, so overlapping candidates are not missed: "aab" in
    // "aaab" fails at 0 and is found at 1.
    for (auto candidate = prepared.codes.begin(); !found; ++candidate) {
        candidate = std::find(candidate, prepared.codes.end(), query.codes.front());
        if (candidate == prepared.codes.end()) {
            return std::nullopt;
        }
        const auto at = static_cast<std::size_t>(candidate - prepared.codes.begin());
        if (runAt(prepared.codes, query.folded, query.codes, at, fold)) {
            found = at;
        }
    }
    // Comparing before subtracting keeps the unsigned value from wrapping. A four-character query
    // found at 50 in a body of 200 gives the window from 20 up to, but not including, 84; found at
    // 10, it starts at 0.
    const std::size_t from = *found > excerptContext ? *found - excerptContext : 0;
    const std::size_t to = std::min(count, *found + query.codes.size() + excerptContext);
    std::string window;
    for (std::size_t index = from; index < to; ++index) {
        const std::string_view character = characterAt(index);
        window += holdsLineBreak(character) ? std::string_view(" ") : character;
    }
    // Trimming comes before the ellipses are added, so no space is left between them and the text.
    // The ellipses depend on from and to, not on what trimming removed.
    std::string result = SnippetRules::trimmingHorizontalSpace(window);
    if (from > 0) {
        result.insert(0, ellipsis);
    }
    if (to < count) {
        result += ellipsis;
    }
    return result;
}

} // namespace kestrova
