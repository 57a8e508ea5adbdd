/*
 * Turns a snippet's template and what was read from the compose window into the text, caret and
 * subject to insert. `plan` gets the variables' values, splits the body into pieces and joins them
 * into one list of characters, noting where the caret belongs. `substitute` then puts in smart
 * dashes and quotes and returns an index map, which carries the caret over to the changed text
 * before it is counted in UTF-16 units. The subject is expanded from the same values, but without
 * smart substitutions or a caret. Positions count whole characters until that last step.
 */
#include "core/snippets/SnippetExpansion.hpp"

#include "core/snippets/SnippetRules.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <memory>
#include <set>
#include <unicode/datefmt.h>

namespace kestrova::SnippetExpansion {
namespace {

constexpr std::string_view emDash = "\u2014";

/// The markers in the order they are tried, each as its characters.
const std::vector<std::pair<Characters, Piece>>& markerPieces() {
    static const std::vector<std::pair<Characters, Piece>> table = [] {
        std::vector<std::pair<Characters, Piece>> result{{text::characters(cursorMarker), CursorPiece{}}};
        for (const Variable variable : allCases<Variable>()) {
            result.emplace_back(text::characters(marker(variable)), VariablePiece{variable});
        }
        return result;
    }();
    return table;
}

// `at` must not be past the end, or the unsigned subtraction would wrap round. Comparing the
// remaining length first keeps `equal` from reading beyond the list.
bool startsWith(const Characters& characters, std::size_t at, const Characters& prefix) {
    return characters.size() - at >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), characters.begin() + static_cast<std::ptrdiff_t>(at));
}

std::string joined(const Characters& characters, std::size_t from, std::size_t to) {
    std::string result;
    for (std::size_t index = from; index < to; ++index) {
        result += characters[index];
    }
    return result;
}

// The added space ends the last word, so it needs no separate step after the loop. Runs of white
// space give no empty words.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> result;
    std::u32string word;
    for (const char32_t scalar : text::scalars(text) + U' ') {
        if (!text::isWhiteSpace(scalar)) {
            word.push_back(scalar);
        } else if (!word.empty()) {
            result.push_back(text::fromScalars(word));
            word.clear();
        }
    }
    return result;
}

// Works on single scalars and only at the two ends: with quotes to drop, 'O'Neil' in single quotes
// loses the outer ones and keeps the apostrophe. Text made up of dropped scalars alone gives "".
std::string trimmingScalars(std::string_view text, const std::u32string_view drop, bool horizontalSpace) {
    const std::u32string all = text::scalars(text);
    const auto dropped = [&](char32_t scalar) {
        return drop.find(scalar) != std::u32string_view::npos ||
               (horizontalSpace && SnippetRules::isHorizontalSpace(scalar));
    };
    std::size_t start = 0;
    std::size_t end = all.size();
    while (start < end && dropped(all[start])) {
        ++start;
    }
    while (end > start && dropped(all[end - 1])) {
        --end;
    }
    return text::fromScalars(std::u32string_view(all).substr(start, end - start));
}

/// Removes "<…>" groups from the first "<" on, as long as a ">" follows.
std::string withoutBracketedParts(std::string_view text) {
    std::string result(text);
    // Each round starts again from the front and erases at least the two brackets, so the loop
    // ends. A "<" that is never closed stays in the text with all that follows it.
    for (std::size_t open = result.find('<'); open != std::string::npos; open = result.find('<')) {
        const std::size_t close = result.find('>', open + 1);
        if (close == std::string::npos) {
            break;
        }
        result.erase(open, close - open + 1);
    }
    return result;
}

// Matches only a word that is nothing but the separator, so the hyphen in "Smith-Jones" does no
// harm.
bool isSeparatorWord(const std::string& word) {
    static const std::set<std::string, std::less<>> separators{"-", "\u2013", "\u2014", "|"};
    return separators.contains(word);
}

// The first scalar decides for the whole character, which may consist of several.
bool isWhiteSpaceCharacter(const std::string& character) {
    const std::u32string scalars = text::scalars(character);
    return !scalars.empty() && text::isWhiteSpace(scalars.front());
}

/// After these a straight quote opens rather than closes.
bool opensAfter(const std::string& character) {
    static const std::set<std::string, std::less<>> openers{"(",      "[",      "{",      "<",      "\u201C",
                                                            "\u2018", "\u00AB", "\u2039", "\u201E", "\u201A",
                                                            "\u2014", "\u2013", "/"};
    return isWhiteSpaceCharacter(character) || openers.contains(character);
}

// Counts the first `count` characters, which must not exceed the list's size. Scalars above U+FFFF
// take a surrogate pair: "a" followed by U+1F600 is two characters but three units.
std::size_t utf16Length(const Characters& characters, std::size_t count) {
    std::size_t units = 0;
    for (std::size_t index = 0; index < count; ++index) {
        for (const char32_t scalar : text::scalars(characters[index])) {
            units += scalar > 0xFFFF ? 2 : 1;
        }
    }
    return units;
}

} // namespace

std::string marker(Variable variable) {
    return "{" + std::string(rawValue(variable)) + "}";
}

// Built from the same cases and in the same order as `markerPieces`, so a new variable reaches
// both lists.
const std::vector<std::string>& markers() {
    static const std::vector<std::string> all = [] {
        std::vector<std::string> result{std::string(cursorMarker)};
        for (const Variable variable : allCases<Variable>()) {
            result.push_back(marker(variable));
        }
        return result;
    }();
    return all;
}

// Splits a template from left to right into text and markers. Neighbouring text is gathered into
// one piece, no text piece is empty, and braces that form no known marker stay as ordinary text.
std::vector<Piece> pieces(std::string_view body) {
    const Characters characters = text::characters(body);
    std::vector<Piece> result;
    std::string pending;
    const auto flush = [&] {
        if (!pending.empty()) {
            // Moving leaves `pending` in an unspecified state; the `clear` after it makes it empty
            // again for the next text.
            result.emplace_back(TextPiece{std::move(pending)});
            pending.clear();
        }
    };
    for (std::size_t index = 0; index < characters.size();) {
        // Markers are looked up only at a "{", so one that began with another character would
        // never be found.
        const auto found =
            characters[index] != "{"
                ? markerPieces().end()
                : std::find_if(markerPieces().begin(), markerPieces().end(),
                               [&](const auto& entry) { return startsWith(characters, index, entry.first); });
        if (found == markerPieces().end()) {
            pending += characters[index];
            ++index;
            continue;
        }
        flush();
        result.push_back(found->second);
        // Skips the whole marker, so its inner characters are not taken for text.
        index += found->first.size();
    }
    flush();
    return result;
}

// A variable without a usable value gets no entry rather than an empty one. `plan` relies on this
// to find the place where a value is missing.
Values values(const ComposeFill& fill, std::string_view today) {
    Values result;
    if (auto first = fill.firstRecipient ? firstNameOfRecipient(*fill.firstRecipient) : std::nullopt) {
        result.emplace(Variable::firstName, std::move(*first));
    }
    if (auto mine = fill.from ? nameOfSender(*fill.from) : std::nullopt) {
        result.emplace(Variable::myName, std::move(*mine));
    }
    if (!today.empty()) {
        result.emplace(Variable::date, std::string(today));
    }
    return result;
}

// Bracketed parts go first, then each word with an "@" and each lone separator; what remains is
// joined by single spaces. Quotes are trimmed last, from the whole name, because they may enclose
// several words: "Ann Lee" in quotes, followed by a bracketed part, gives Ann Lee. Nothing is
// returned when no name is left.
std::optional<std::string> nameOfSender(std::string_view text) {
    std::string name;
    for (const std::string& word : words(withoutBracketedParts(text))) {
        if (word.find('@') != std::string::npos || isSeparatorWord(word)) {
            continue;
        }
        name += name.empty() ? word : " " + word;
    }
    name = trimmingScalars(name, U"\"'\u201C\u201D\u2018\u2019", true);
    return name.empty() ? std::nullopt : std::optional(name);
}

// Takes the first word of the cleaned name and trims the punctuation around it, so "Ann, Bob"
// gives "Ann". If that word is punctuation only, the result is nothing; later words are not tried.
std::optional<std::string> firstNameOfRecipient(std::string_view text) {
    const std::optional<std::string> name = nameOfSender(text);
    const std::vector<std::string> nameWords = name ? words(*name) : std::vector<std::string>{};
    if (nameWords.empty()) {
        return std::nullopt;
    }
    std::string first = trimmingScalars(nameWords.front(), U",;:\"'\u201C\u201D\u2018\u2019()", false);
    return first.empty() ? std::nullopt : std::optional(first);
}

// Entry i of the index map is the place in the output where input character i ends up. For "a--b"
// with smart dashes the output has three characters and the map is 0, 1, 2, 2, 3. The map has one
// entry more than the input, so a caret behind the last character has a place too.
Substituted substitute(const Characters& characters, const Substitutions& substitutions,
                       std::optional<std::size_t> keepApart) {
    Substituted result{{}, std::vector<std::size_t>(characters.size() + 1, 0)};
    Characters& out = result.characters;
    for (std::size_t index = 0; index < characters.size();) {
        result.indexMap[index] = out.size();
        const std::string& character = characters[index];
        // `keepApart` is the caret's index before substitution. When it lies between two hyphens
        // they stay as they are, since a single dash would leave no place for the caret between
        // them. An absent `keepApart` equals no index and blocks nothing.
        const bool dashPair = substitutions.smartDashes && character == "-" &&
                              index + 1 < characters.size() && characters[index + 1] == "-" &&
                              keepApart != index + 1;
        if (dashPair) {
            out.emplace_back(emDash);
            // The second hyphen has no character of its own in the output, so it maps to the place
            // just after the dash.
            result.indexMap[index + 1] = out.size();
            index += 2;
            continue;
        }
        if (substitutions.smartQuotes && (character == "\"" || character == "'")) {
            // The last output character is tested, not the last input one, so earlier
            // substitutions count: a quote after "--" opens because a dash now stands there. The
            // apostrophe in "don't" follows a letter and so becomes the closing single quote.
            const bool opens = out.empty() || opensAfter(out.back());
            const QuoteStyle& quotes = substitutions.quotes;
            if (character == "\"") {
                out.push_back(opens ? quotes.openDouble : quotes.closeDouble);
            } else {
                out.push_back(opens ? quotes.openSingle : quotes.closeSingle);
            }
        } else {
            out.push_back(character);
        }
        ++index;
    }
    result.indexMap[characters.size()] = out.size();
    return result;
}

// Gives a subject only when the field was read and holds nothing but white space, so text already
// there is kept. Variables without a value add nothing, cursor markers are skipped, and an
// expansion that ends up empty gives no subject at all.
std::optional<std::string> subject(const Snippet& snippet, const ComposeFill& fill, const Values& values) {
    if (!fill.subject || !text::trimmingWhiteSpace(*fill.subject).empty()) {
        return std::nullopt;
    }
    std::string expanded;
    for (const Piece& piece : pieces(snippet.subject)) {
        if (const auto* text = std::get_if<TextPiece>(&piece)) {
            expanded += text->text;
        } else if (const auto* variable = std::get_if<VariablePiece>(&piece)) {
            const auto value = values.find(variable->variable);
            expanded += value == values.end() ? std::string() : value->second;
        }
    }
    std::string line = SnippetRules::oneLine(expanded);
    return line.empty() ? std::nullopt : std::optional(line);
}

InsertPlan plan(const Snippet& snippet, const ComposeFill& fill, std::string_view today,
                const Substitutions& substitutions) {
    const Values filled = values(fill, today);
    // Built piece by piece and never segmented again: a value that starts with a combining mark
    // would otherwise merge with the character before it and shift every later position.
    Characters characters;
    // Both are indexes into `characters` as built so far, before any substitution.
    std::optional<std::size_t> cursor;
    std::optional<std::size_t> gap;
    const auto append = [&](std::string_view text) {
        Characters added = text::characters(text);
        characters.insert(characters.end(), added.begin(), added.end());
    };
    for (const Piece& piece : pieces(snippet.body)) {
        if (const auto* text = std::get_if<TextPiece>(&piece)) {
            append(text->text);
        } else if (const auto* variable = std::get_if<VariablePiece>(&piece)) {
            const auto value = filled.find(variable->variable);
            if (value != filled.end()) {
                append(value->second);
            } else if (!gap) {
                // Only the first variable without a value counts; it leaves no text, just a place
                // for the caret.
                gap = characters.size();
            }
        } else if (!cursor) {
            // The first cursor marker wins; later ones vanish from the text without effect.
            cursor = characters.size();
        }
    }
    // A cursor marker takes precedence over a missing value, wherever the two stand. With neither,
    // nothing is kept apart and the caret goes to the end of the text.
    const std::optional<std::size_t> keepApart = cursor ? cursor : gap;
    const std::size_t caretIndex = keepApart.value_or(characters.size());
    const Substituted substituted = substitute(characters, substitutions, keepApart);
    // The caret goes through two conversions. For two emoji above U+FFFF, "--" and then the cursor
    // marker, index 4 maps to 3 once the hyphens have become one dash, and those three characters
    // make 2 + 2 + 1 = 5 units.
    return InsertPlan{
        .text = joined(substituted.characters, 0, substituted.characters.size()),
        .caret = utf16Length(substituted.characters, substituted.indexMap[caretIndex]),
        .subject = subject(snippet, fill, filled),
    };
}

// `date` is in seconds since 1970. When ICU cannot supply a formatter the result is "", which
// `values` treats as no date.
std::string dateText(double date, const icu::Locale& locale, const icu::TimeZone& timeZone) {
    const std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, locale));
    if (!formatter) {
        return {};
    }
    formatter->setTimeZone(timeZone);
    icu::UnicodeString text;
    // ICU counts dates in milliseconds, hence the factor.
    formatter->format(date * 1000.0, text);
    std::string utf8;
    return text.toUTF8String(utf8);
}

} // namespace kestrova::SnippetExpansion
