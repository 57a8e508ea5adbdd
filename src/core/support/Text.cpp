/*
 * Splits, maps, folds, trims and compares UTF-8 text, where a character means a grapheme cluster
 * and a scalar a single code point. Much of the work has a short route for ASCII or for scalars
 * that cannot join, and otherwise goes through UTF-16 and ICU; both routes must give the same
 * answer. Decoding replaces ill-formed bytes with U+FFFD instead of failing. The break iterator is
 * shared by all splitting on a thread, so its text is set before every walk. The run searches at
 * the end compare lists entry by entry and do no folding themselves, so both lists must already be
 * folded alike.
 */
#include "core/support/Text.hpp"

#include <algorithm>
#include <cstdint>
#include <fmt/format.h>
#include <memory>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace kestrova::text {
namespace {

icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string result;
    text.toUTF8String(result);
    return result;
}

/// Making a break iterator costs far more than using one, so each thread keeps its own.
icu::BreakIterator* characterBreaks() {
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        // A failure is remembered as null for the life of the thread, so callers must check for
        // it.
        return U_FAILURE(status) ? nullptr : std::move(made);
    }();
    return iterator.get();
}

/// The UTF-16 offset where each grapheme cluster of `text` starts, followed by the text's end.
std::vector<int32_t> characterBoundaries(const icu::UnicodeString& text) {
    std::vector<int32_t> boundaries;
    icu::BreakIterator* iterator = characterBreaks();
    if (iterator == nullptr) {
        return boundaries;
    }
    // The iterator keeps referring to `text`, which must therefore stay alive and unchanged during
    // the walk.
    iterator->setText(text);
    // The first boundary is 0 even for empty text, which so gives the single entry 0. For "e",
    // U+0301, "x" the entries are 0, 2 and 3.
    for (int32_t offset = iterator->first(); offset != icu::BreakIterator::DONE; offset = iterator->next()) {
        boundaries.push_back(offset);
    }
    return boundaries;
}

/// Calls `visit(start, end)` for every grapheme cluster of `text`, in UTF-16 offsets. The
/// boundaries are taken first, so a visitor may itself split text into characters.
template <typename Visit> void forEachCharacter(const icu::UnicodeString& text, Visit visit) {
    const std::vector<int32_t> boundaries = characterBoundaries(text);
    // Each pair of neighbouring boundaries is one character: 0, 2, 3 gives the visits (0, 2) and
    // (2, 3). A single boundary, or none when there is no iterator, gives no visit.
    for (std::size_t index = 1; index < boundaries.size(); ++index) {
        visit(boundaries[index - 1], boundaries[index]);
    }
}

bool hasCategory(char32_t scalar, uint32_t mask) {
    // A scalar has exactly one general category, which the macro turns into one bit, so a mask can
    // ask for several categories at once.
    return (U_GET_GC_MASK(static_cast<UChar32>(scalar)) & mask) != 0;
}

bool isAscii(std::string_view text) {
    for (const char byte : text) {
        if (static_cast<unsigned char>(byte) >= 0x80) {
            return false;
        }
    }
    return true;
}

/// ASCII maps to ASCII under every case mapping, so it skips the detour through UTF-16: the key
/// gate maps nearly every key press this way.
std::string mappedAscii(std::string_view text, char from, char to) {
    std::string result(text);
    for (char& byte : result) {
        // The range covers the 26 letters that start at `from`. With 'a' and 'A', the byte 'k'
        // (107) becomes 107 - 97 + 65 = 75, which is 'K'; other bytes stay as they are.
        if (byte >= from && byte <= static_cast<char>(from + 25)) {
            byte = static_cast<char>(byte - from + to);
        }
    }
    return result;
}

/// Every ASCII character is one byte, except that a CR LF pair is one character.
template <typename Visit> void forEachAsciiCharacter(std::string_view text, Visit visit) {
    for (std::size_t index = 0; index < text.size();) {
        // At the last byte `substr` yields a single byte, so a final CR counts as one character
        // and nothing past the end is read.
        const std::size_t length = text.substr(index, 2) == "\r\n" ? 2 : 1;
        visit(text.substr(index, length));
        index += length;
    }
}

/// Whether every scalar of well-formed `text` is a character of its own, CR LF aside: no scalar
/// has a grapheme-break property that can join it to a neighbour, so the break iterator (the
/// costly part of splitting accented names) can be skipped.
bool everyScalarStandsAlone(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        UChar32 scalar = 0;
        U8_NEXT(bytes, offset, length, scalar);
        // Ill-formed text takes the slow route, where conversion replaces the bad bytes; the fast
        // route would cut it by lead bytes that cannot be relied on.
        if (scalar < 0) {
            return false;
        }
        if (scalar < 0x80) {
            continue;
        }
        const auto kind = u_getIntPropertyValue(scalar, UCHAR_GRAPHEME_CLUSTER_BREAK);
        // Controls are allowed because a cluster breaks both before and after them. A precomposed
        // U+00E9 passes, while a combining U+0301, a joiner, a regional indicator or a Hangul
        // syllable sends the text to the break iterator.
        if (kind != U_GCB_OTHER && kind != U_GCB_CONTROL) {
            return false;
        }
    }
    return true;
}

/// For text where `everyScalarStandsAlone`: each scalar is one character, except CR LF.
template <typename Visit> void forEachLoneScalar(std::string_view text, Visit visit) {
    for (std::size_t index = 0; index < text.size();) {
        const auto lead = static_cast<uint8_t>(text[index]);
        // The lead byte alone tells the length, which holds only for well-formed text: 0xC3
        // announces one trailing byte, so "é" takes 1 + 1 = 2 bytes.
        const std::size_t length =
            text.substr(index, 2) == "\r\n" ? 2 : std::size_t{1} + U8_COUNT_TRAIL_BYTES(lead);
        visit(text.substr(index, length));
        index += length;
    }
}

const icu::Normalizer2* normalizer(const icu::Normalizer2* (*instance)(UErrorCode&)) {
    // ICU owns the instance it hands out, so the pointer is never deleted here. Null stands for a
    // form that could not be loaded.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* result = instance(status);
    return U_FAILURE(status) ? nullptr : result;
}

icu::UnicodeString normalized(const icu::Normalizer2* form, const icu::UnicodeString& text) {
    UErrorCode status = U_ZERO_ERROR;
    // A missing form or a failed normalization passes the text through unchanged, so callers go on
    // with unnormalized text instead of losing it.
    icu::UnicodeString result = form == nullptr ? text : form->normalize(text, status);
    return U_FAILURE(status) ? text : result;
}

/// Unicode's canonical caseless form: decomposed, case folded, decomposed again (folding can leave
/// combining marks out of canonical order, as U+0345 folding to a plain iota does).
icu::UnicodeString canonicalFold(std::string_view text) {
    static const icu::Normalizer2* const nfd = normalizer(icu::Normalizer2::getNFDInstance);
    icu::UnicodeString folded = normalized(nfd, toUnicode(text));
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    return normalized(nfd, folded);
}

template <typename Drop> std::string trimming(std::string_view text, Drop drop) {
    // Works on scalars, not characters, and decodes the whole text, so ill-formed bytes in the
    // part that is kept come back as U+FFFD.
    const std::u32string all = scalars(text);
    std::size_t start = 0;
    std::size_t end = all.size();
    while (start < end && drop(all[start])) {
        ++start;
    }
    // The bound is `start`, so text made up only of dropped scalars ends with both at the same
    // place and gives an empty string.
    while (end > start && drop(all[end - 1])) {
        --end;
    }
    return fromScalars(std::u32string_view(all).substr(start, end - start));
}

} // namespace

std::vector<std::string> characters(std::string_view text) {
    std::vector<std::string> result;
    // The fast route copies slices of the input bytes, while the other one converts each cluster
    // back from UTF-16. Without a break iterator the slow route gives an empty list.
    if (everyScalarStandsAlone(text)) {
        // A character has at least one byte: one allocation instead of a growing list.
        result.reserve(text.size());
        forEachLoneScalar(text, [&](std::string_view character) { result.emplace_back(character); });
        return result;
    }
    const icu::UnicodeString unicode = toUnicode(text);
    forEachCharacter(unicode, [&](int32_t start, int32_t end) {
        result.push_back(toUtf8(icu::UnicodeString(unicode, start, end - start)));
    });
    return result;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    // Chooses its route by the same test as `characters`, so the count equals the size of that
    // list without building the strings.
    if (everyScalarStandsAlone(text)) {
        forEachLoneScalar(text, [&](std::string_view) { ++count; });
        return count;
    }
    forEachCharacter(toUnicode(text), [&](int32_t, int32_t) { ++count; });
    return count;
}

std::optional<std::string> cutAfterCharacters(std::string_view text, std::size_t count) {
    // A character has at least one byte.
    if (text.size() <= count) {
        return std::nullopt;
    }
    // Text with more bytes than `count` may still fit: "éé" has 4 bytes but only 2 characters, so
    // the boundaries have to be walked.
    const icu::UnicodeString unicode = toUnicode(text);
    icu::BreakIterator* iterator = characterBreaks();
    if (iterator == nullptr) {
        return std::nullopt;
    }
    iterator->setText(unicode);
    int32_t cut = iterator->first();
    // Each step moves one character on and stops after `count`, so a long text is not split to its
    // end. For "abcd" and 2 the cut goes 0, 1, 2 and the result is "ab"; a count of 0 cuts
    // non-empty text to an empty string.
    for (std::size_t index = 0; index < count && cut != icu::BreakIterator::DONE; ++index) {
        cut = iterator->next();
    }
    // Either the text ran out before `count` characters or it has exactly that many. Both mean
    // that nothing was cut, which the empty optional tells the caller.
    if (cut == icu::BreakIterator::DONE || cut == unicode.length()) {
        return std::nullopt;
    }
    return toUtf8(icu::UnicodeString(unicode, 0, cut));
}

bool isSingleCharacter(std::string_view text) {
    return !text.empty() && characterCount(text) == 1;
}

std::u32string scalars(std::string_view text) {
    std::u32string result;
    // A scalar takes at least one byte, so the byte count is an upper bound.
    result.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        UChar32 scalar = 0;
        U8_NEXT(bytes, offset, length, scalar);
        // The macro moves the offset on even over ill-formed bytes and reports a negative scalar,
        // so the loop always ends and damage stays visible as U+FFFD.
        result.push_back(scalar < 0 ? U'\uFFFD' : static_cast<char32_t>(scalar));
    }
    return result;
}

std::string fromScalar(char32_t scalar) {
    return fromScalars(std::u32string_view(&scalar, 1));
}

std::string fromScalars(std::u32string_view scalars) {
    std::string result;
    result.reserve(scalars.size());
    for (char32_t scalar : scalars) {
        // Surrogates and values above U+10FFFF have no UTF-8 form, and the append macro below does
        // not check for them.
        if (scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF)) {
            scalar = U'\uFFFD';
        }
        uint8_t buffer[U8_MAX_LENGTH];
        int32_t length = 0;
        U8_APPEND_UNSAFE(buffer, length, static_cast<UChar32>(scalar)); // scalar is valid here
        result.append(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
    }
    return result;
}

std::string shownQuoted(std::string_view text, std::size_t maxScalars) {
    const std::u32string all = scalars(text);
    std::string shown = "\"";
    // The limit counts scalars of the source, not of the output, where one escape can take several
    // characters. `substr` shortens a limit that is past the end.
    for (const char32_t scalar : std::u32string_view(all).substr(0, maxScalars)) {
        switch (scalar) {
        case U'"':
            shown += "\\\"";
            break;
        case U'\\':
            shown += "\\\\";
            break;
        case U'\n':
            shown += "\\n";
            break;
        case U'\r':
            shown += "\\r";
            break;
        case U'\t':
            shown += "\\t";
            break;
        default:
            shown += isVisibleTextScalar(scalar)
                         ? fromScalar(scalar)
                         : fmt::format("\\u{{{:x}}}", static_cast<std::uint32_t>(scalar));
        }
    }
    // The ellipsis stands outside the closing quote, so it cannot be taken for part of the text.
    shown += all.size() > maxScalars ? "\"…" : "\"";
    return shown;
}

bool isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    // Overlong forms, encoded surrogates and truncated sequences all read as negative; empty text
    // never enters the loop and is valid.
    for (int32_t offset = 0; offset < length;) {
        UChar32 scalar = 0;
        U8_NEXT(bytes, offset, length, scalar);
        if (scalar < 0) {
            return false;
        }
    }
    return true;
}

// ASCII, nearly all that is typed, is answered without asking ICU's property tables.
bool isWhiteSpace(char32_t scalar) {
    if (scalar < 0x80) {
        // The range from tab to carriage return also takes in line feed, vertical tab and form
        // feed.
        return scalar == U' ' || (scalar >= U'\t' && scalar <= U'\r');
    }
    return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_WHITE_SPACE);
}

bool isBidiControl(char32_t scalar) {
    return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_BIDI_CONTROL);
}

bool isLetter(char32_t scalar) {
    if (scalar < 0x80) {
        return (scalar >= U'a' && scalar <= U'z') || (scalar >= U'A' && scalar <= U'Z');
    }
    return hasCategory(scalar, U_GC_L_MASK);
}

bool isUppercaseLetter(char32_t scalar) {
    // Tests the general category alone, so titlecase letters and circled capitals are not
    // included; `isUppercaseCharacter` asks for the broader Uppercase property.
    return hasCategory(scalar, U_GC_LU_MASK);
}

bool isLowercaseLetter(char32_t scalar) {
    return hasCategory(scalar, U_GC_LL_MASK);
}

bool isDecimalDigit(char32_t scalar) {
    if (scalar < 0x80) {
        return scalar >= U'0' && scalar <= U'9';
    }
    return hasCategory(scalar, U_GC_ND_MASK);
}

bool isVisibleTextScalar(char32_t scalar) {
    // Rejects controls, format characters, surrogates, private use and unassigned code points.
    // Ordinary spaces and combining marks pass, while tab and line feed do not.
    return !hasCategory(scalar, U_GC_CC_MASK | U_GC_CF_MASK | U_GC_CS_MASK | U_GC_CO_MASK | U_GC_CN_MASK);
}

std::string uppercased(std::string_view text) {
    if (isAscii(text)) {
        return mappedAscii(text, 'a', 'A');
    }
    // The root locale keeps the result independent of the user's language, as with the Turkish
    // dotted i. The length can change: "straße" becomes "STRASSE".
    return toUtf8(toUnicode(text).toUpper(icu::Locale::getRoot()));
}

std::string lowercased(std::string_view text) {
    if (isAscii(text)) {
        return mappedAscii(text, 'A', 'a');
    }
    return toUtf8(toUnicode(text).toLower(icu::Locale::getRoot()));
}

std::string canonicallyComposed(std::string_view text) {
    // ASCII is already in composed form.
    if (isAscii(text)) {
        return std::string(text);
    }
    static const icu::Normalizer2* const nfc = normalizer(icu::Normalizer2::getNFCInstance);
    return toUtf8(normalized(nfc, toUnicode(text)));
}

std::string caseFolded(std::string_view text) {
    // Folds without normalizing, so a precomposed "é" and an "e" with a combining accent remain
    // different, unlike in `equalsIgnoringCase`.
    return toUtf8(toUnicode(text).foldCase(U_FOLD_CASE_DEFAULT));
}

bool equalsIgnoringCase(std::string_view left, std::string_view right) {
    // Full folding and decomposition on both sides make "É" equal to "e" followed by U+0301, and
    // "ß" equal to "ss".
    return canonicalFold(left) == canonicalFold(right);
}

bool hasPrefixIgnoringCase(std::string_view text, std::string_view prefix) {
    // Whole characters are compared, so "e" is no prefix of an "e" that carries a combining
    // accent, although its bytes are. An empty prefix matches every text.
    const std::vector<std::string> textCharacters = characters(text);
    const std::size_t prefixCount = characterCount(prefix);
    if (textCharacters.size() < prefixCount) {
        return false;
    }
    std::string leading;
    for (std::size_t index = 0; index < prefixCount; ++index) {
        leading += textCharacters[index];
    }
    return equalsIgnoringCase(leading, prefix);
}

std::string trimmingWhiteSpace(std::string_view text) {
    return trimming(text, isWhiteSpace);
}

std::string trimmingSpacesAndTabs(std::string_view text) {
    return trimming(text, [](char32_t scalar) { return scalar == U' ' || scalar == U'\t'; });
}

std::string removingBidiControls(std::string_view text) {
    std::u32string kept;
    for (char32_t scalar : scalars(text)) {
        if (!isBidiControl(scalar)) {
            kept.push_back(scalar);
        }
    }
    // The text is rebuilt from scalars, so ill-formed bytes come back as U+FFFD even when no
    // control was removed.
    return fromScalars(kept);
}

// Matching folds, character classes and folded runs.

namespace {

/// Only scalars whose decomposition type is wide or narrow take their compatibility mapping.
icu::UnicodeString widthFolded(const icu::UnicodeString& text) {
    static const icu::Normalizer2* const nfkd = normalizer(icu::Normalizer2::getNFKDInstance);
    icu::UnicodeString result;
    for (int32_t offset = 0; offset < text.length();) {
        const UChar32 scalar = text.char32At(offset);
        // Scalars above U+FFFF take two UTF-16 units, so a step of one would land inside a
        // surrogate pair.
        offset += U16_LENGTH(scalar);
        const auto type = u_getIntPropertyValue(scalar, UCHAR_DECOMPOSITION_TYPE);
        icu::UnicodeString mapping;
        // Fullwidth "Ａ" becomes "A" and a halfwidth katakana its ordinary form, but a ligature
        // such as "ﬁ" has another decomposition type and stays. Without the normalizer data every
        // scalar is kept.
        if ((type == U_DT_WIDE || type == U_DT_NARROW) && nfkd != nullptr &&
            nfkd->getRawDecomposition(scalar, mapping)) {
            result.append(mapping);
        } else {
            result.append(scalar);
        }
    }
    return result;
}

icu::UnicodeString withoutNonspacingMarks(const icu::UnicodeString& text) {
    icu::UnicodeString result;
    for (int32_t offset = 0; offset < text.length();) {
        const UChar32 scalar = text.char32At(offset);
        offset += U16_LENGTH(scalar);
        // Only marks that stand as their own scalars are dropped, so the text must be decomposed
        // first: a precomposed "é" would keep its accent. Spacing marks are kept.
        if (!hasCategory(static_cast<char32_t>(scalar), U_GC_MN_MASK)) {
            result.append(scalar);
        }
    }
    return result;
}

std::string folded(std::string_view text, bool dropMarks) {
    // ASCII has no marks and no width variants, so lowercasing is all that the steps below would
    // do to it.
    if (isAscii(text)) {
        return mappedAscii(text, 'A', 'a');
    }
    static const icu::Normalizer2* const nfd = normalizer(icu::Normalizer2::getNFDInstance);
    static const icu::Normalizer2* const nfc = normalizer(icu::Normalizer2::getNFCInstance);
    // Width is folded before decomposing, so marks that come from halfwidth forms are then handled
    // like any others.
    icu::UnicodeString decomposed = normalized(nfd, widthFolded(toUnicode(text)));
    if (!dropMarks) {
        // Composing at the end gives one key for both spellings: "É" and "E" with U+0301 both
        // become a precomposed "é".
        return toUtf8(normalized(nfc, decomposed.foldCase(U_FOLD_CASE_DEFAULT)));
    }
    // Marks go before case folding (a folded mark such as the ypogegrammeni would become a
    // letter) and again after it, for the marks folding brings in ("İ" folds to i + dot above).
    decomposed = withoutNonspacingMarks(decomposed).foldCase(U_FOLD_CASE_DEFAULT);
    // Decomposing again separates any mark that folding left inside a scalar. The final
    // composition puts back what was only split for this work, such as Hangul syllables.
    return toUtf8(normalized(nfc, withoutNonspacingMarks(normalized(nfd, decomposed))));
}

/// The first scalar of a character; U+FFFD for ill-formed or empty text.
UChar32 firstScalar(std::string_view character) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(character.data());
    const auto length = static_cast<int32_t>(character.size());
    if (length == 0) {
        return 0xFFFD;
    }
    int32_t offset = 0;
    UChar32 scalar = 0;
    U8_NEXT(bytes, offset, length, scalar);
    return scalar < 0 ? 0xFFFD : scalar;
}

bool isOneScalar(std::string_view character) {
    if (character.empty()) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(character.data());
    int32_t offset = 0;
    UChar32 scalar = 0;
    U8_NEXT(bytes, offset, static_cast<int32_t>(character.size()), scalar);
    // The macro moves the offset past one sequence, so reaching the end means nothing follows it.
    // A lone ill-formed byte also counts as one.
    return static_cast<std::size_t>(offset) == character.size();
}

} // namespace

std::string matchingFolded(std::string_view text) {
    return folded(text, true);
}

std::string nameKeyFolded(std::string_view text) {
    return folded(text, false);
}

std::vector<std::string> matchingFoldedCharacters(std::string_view text) {
    std::vector<std::string> result;
    if (isAscii(text)) {
        result.reserve(text.size());
        forEachAsciiCharacter(
            text, [&](std::string_view character) { result.push_back(mappedAscii(character, 'A', 'a')); });
        return result;
    }
    const icu::UnicodeString unicode = toUnicode(text);
    forEachCharacter(unicode, [&](int32_t start, int32_t end) {
        // Folding each character by itself keeps one entry per character, so a position in this
        // list is a character position in the text. An entry can hold more than one letter, as "ß"
        // gives "ss", or be empty for a lone combining mark.
        result.push_back(matchingFolded(toUtf8(icu::UnicodeString(unicode, start, end - start))));
    });
    return result;
}

bool isLetterCharacter(std::string_view character) {
    // The first scalar decides, so a letter followed by combining marks is still a letter.
    return !character.empty() && isLetter(static_cast<char32_t>(firstScalar(character)));
}

bool isNumberCharacter(std::string_view character) {
    return !character.empty() &&
           u_getIntPropertyValue(firstScalar(character), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isLowercaseCharacter(std::string_view character) {
    if (isOneScalar(character)) {
        return u_hasBinaryProperty(firstScalar(character), UCHAR_LOWERCASE);
    }
    // A cluster of several scalars has no property of its own, so its mappings are compared: "e"
    // with U+0301 is unchanged by lowercasing and changed by uppercasing. The second test keeps
    // out caseless clusters such as flags.
    return !character.empty() && lowercased(character) == character && uppercased(character) != character;
}

bool isUppercaseCharacter(std::string_view character) {
    if (isOneScalar(character)) {
        return u_hasBinaryProperty(firstScalar(character), UCHAR_UPPERCASE);
    }
    // The mirror of the lowercase test, so a caseless cluster is neither uppercase nor lowercase.
    return !character.empty() && uppercased(character) == character && lowercased(character) != character;
}

bool isWhiteSpaceCharacter(std::string_view character) {
    return !character.empty() && isWhiteSpace(static_cast<char32_t>(firstScalar(character)));
}

std::string removingWhiteSpaceCharacters(std::string_view text) {
    std::string kept;
    for (const std::string& character : characters(text)) {
        // Spaces inside the text go as well as those at its ends, and a CR LF pair is removed as
        // one character.
        if (!isWhiteSpaceCharacter(character)) {
            kept += character;
        }
    }
    return kept;
}

bool hasFoldedRunAt(std::span<const std::string> folded, std::span<const std::string> run, std::size_t at) {
    // The position is checked first because the subtraction is unsigned and would wrap if `at`
    // were past the end. An empty run matches at every position up to and including the end.
    if (at > folded.size() || folded.size() - at < run.size()) {
        return false;
    }
    return std::equal(run.begin(), run.end(), folded.begin() + static_cast<std::ptrdiff_t>(at));
}

std::optional<std::size_t> firstFoldedRun(std::span<const std::string> folded,
                                          std::span<const std::string> run, std::size_t from) {
    // Stops once fewer entries remain than the run needs. In a, b, a, b the run a, b searched from
    // 1 fails there and is found at 2. An empty run is found at `from` itself, unless that is past
    // the end.
    for (std::size_t at = from; at <= folded.size() && folded.size() - at >= run.size(); ++at) {
        if (hasFoldedRunAt(folded, run, at)) {
            return at;
        }
    }
    return std::nullopt;
}

} // namespace kestrova::text
