#pragma once

// Unicode text helpers over UTF-8 strings, all on ICU and never on the process locale.
// "Character" means one extended grapheme cluster; "scalar" means one code point.
// Ill-formed UTF-8 is read as U+FFFD per bad sequence, so no input can make these fail.

#include <string>
#include <string_view>
#include <vector>

namespace kestrova::text {

// Characters and scalars.
std::vector<std::string> characters(std::string_view text);
std::size_t characterCount(std::string_view text);
bool isSingleCharacter(std::string_view text);
std::u32string scalars(std::string_view text);
std::string fromScalars(std::u32string_view scalars);
std::string fromScalar(char32_t scalar);
bool isValidUtf8(std::string_view text);

// Unicode properties of one scalar.
bool isWhiteSpace(char32_t scalar);   // the White_Space property, line breaks included
bool isBidiControl(char32_t scalar);  // the Bidi_Control property (marks, embeddings, isolates)
bool isLetter(char32_t scalar);       // general category L*
bool isUppercaseLetter(char32_t scalar);
bool isLowercaseLetter(char32_t scalar);
bool isDecimalDigit(char32_t scalar); // general category Nd
/// Not control, format, surrogate, private use or unassigned: the scalar shows as text.
bool isVisibleTextScalar(char32_t scalar);

// Full case mapping with the root locale (so "ß" uppercases to "SS" and "I" never becomes "ı").
std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);
std::string caseFolded(std::string_view text);
/// Equal after full case folding, without locale.
bool equalsIgnoringCase(std::string_view left, std::string_view right);
/// Whether `text` starts with `prefix`, compared character by character after case folding.
bool hasPrefixIgnoringCase(std::string_view text, std::string_view prefix);

// Trimming and cleaning.
std::string trimmingWhiteSpace(std::string_view text);    // Unicode white space and line breaks
std::string trimmingSpacesAndTabs(std::string_view text); // U+0020 and U+0009 only
std::string removingBidiControls(std::string_view text);

} // namespace kestrova::text
