#include "core/support/Text.hpp"

#include <memory>

#include <unicode/brkiter.h>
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

/// Calls `visit(start, end)` for every grapheme cluster of `text`, in UTF-16 offsets.
template <typename Visit> void forEachCharacter(const icu::UnicodeString& text, Visit visit) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> iterator(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !iterator) {
        return;
    }
    iterator->setText(text);
    for (int32_t start = iterator->first(), end = iterator->next(); end != icu::BreakIterator::DONE;
         start = end, end = iterator->next()) {
        visit(start, end);
    }
}

bool hasCategory(char32_t scalar, uint32_t mask) {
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
        if (byte >= from && byte <= static_cast<char>(from + 25)) {
            byte = static_cast<char>(byte - from + to);
        }
    }
    return result;
}

template <typename Drop> std::string trimming(std::string_view text, Drop drop) {
    const std::u32string all = scalars(text);
    std::size_t start = 0;
    std::size_t end = all.size();
    while (start < end && drop(all[start])) {
        ++start;
    }
    while (end > start && drop(all[end - 1])) {
        --end;
    }
    return fromScalars(std::u32string_view(all).substr(start, end - start));
}

} // namespace

std::vector<std::string> characters(std::string_view text) {
    const icu::UnicodeString unicode = toUnicode(text);
    std::vector<std::string> result;
    forEachCharacter(unicode, [&](int32_t start, int32_t end) {
        result.push_back(toUtf8(icu::UnicodeString(unicode, start, end - start)));
    });
    return result;
}

std::size_t characterCount(std::string_view text) {
    std::size_t count = 0;
    forEachCharacter(toUnicode(text), [&](int32_t, int32_t) { ++count; });
    return count;
}

bool isSingleCharacter(std::string_view text) {
    return !text.empty() && characterCount(text) == 1;
}

std::u32string scalars(std::string_view text) {
    std::u32string result;
    result.reserve(text.size());
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        UChar32 scalar = 0;
        U8_NEXT(bytes, offset, length, scalar);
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

bool isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    for (int32_t offset = 0; offset < length;) {
        UChar32 scalar = 0;
        U8_NEXT(bytes, offset, length, scalar);
        if (scalar < 0) {
            return false;
        }
    }
    return true;
}

bool isWhiteSpace(char32_t scalar) {
    return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_WHITE_SPACE);
}

bool isBidiControl(char32_t scalar) {
    return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_BIDI_CONTROL);
}

bool isLetter(char32_t scalar) {
    return hasCategory(scalar, U_GC_L_MASK);
}

bool isUppercaseLetter(char32_t scalar) {
    return hasCategory(scalar, U_GC_LU_MASK);
}

bool isLowercaseLetter(char32_t scalar) {
    return hasCategory(scalar, U_GC_LL_MASK);
}

bool isDecimalDigit(char32_t scalar) {
    return hasCategory(scalar, U_GC_ND_MASK);
}

bool isVisibleTextScalar(char32_t scalar) {
    return !hasCategory(scalar, U_GC_CC_MASK | U_GC_CF_MASK | U_GC_CS_MASK | U_GC_CO_MASK | U_GC_CN_MASK);
}

std::string uppercased(std::string_view text) {
    if (isAscii(text)) {
        return mappedAscii(text, 'a', 'A');
    }
    return toUtf8(toUnicode(text).toUpper(icu::Locale::getRoot()));
}

std::string lowercased(std::string_view text) {
    if (isAscii(text)) {
        return mappedAscii(text, 'A', 'a');
    }
    return toUtf8(toUnicode(text).toLower(icu::Locale::getRoot()));
}

std::string caseFolded(std::string_view text) {
    return toUtf8(toUnicode(text).foldCase(U_FOLD_CASE_DEFAULT));
}

bool equalsIgnoringCase(std::string_view left, std::string_view right) {
    return toUnicode(left).caseCompare(toUnicode(right), U_FOLD_CASE_DEFAULT) == 0;
}

bool hasPrefixIgnoringCase(std::string_view text, std::string_view prefix) {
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
    return fromScalars(kept);
}

} // namespace kestrova::text
