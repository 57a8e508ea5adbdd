#pragma once

// Unicode text helpers over UTF-8 strings, all on ICU and never on the process locale.
// "Character" means one extended grapheme cluster; "scalar" means one code point.
// Ill-formed UTF-8 is read as U+FFFD per bad sequence, so no input can make these fail.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::text {

// Characters and scalars.
std::vector<std::string> characters(std::string_view text);
std::size_t characterCount(std::string_view text);
bool isSingleCharacter(std::string_view text);
/// The first `count` characters when the text has more than that; nothing when it has no more.
/// Reads no further than needed, so a long text costs only its first characters.
std::optional<std::string> cutAfterCharacters(std::string_view text, std::size_t count);
std::u32string scalars(std::string_view text);
std::string fromScalars(std::u32string_view scalars);
std::string fromScalar(char32_t scalar);
bool isValidUtf8(std::string_view text);
/// The text in double quotes as a terminal may show it: a scalar that does not show as text (a
/// line break, an escape, a bidi override) as an escape sequence, a quote and a backslash escaped,
/// and a text of more than `maxScalars` scalars cut there with "…" after the closing quote.
std::string shownQuoted(std::string_view text, std::size_t maxScalars);

// Unicode properties of one scalar.
bool isWhiteSpace(char32_t scalar);  // the White_Space property, line breaks included
bool isBidiControl(char32_t scalar); // the Bidi_Control property (marks, embeddings, isolates)
bool isLetter(char32_t scalar);      // general category L*
bool isUppercaseLetter(char32_t scalar);
bool isLowercaseLetter(char32_t scalar);
bool isDecimalDigit(char32_t scalar); // general category Nd
/// Not control, format, surrogate, private use or unassigned: the scalar shows as text.
bool isVisibleTextScalar(char32_t scalar);

// Canonical equivalence: "é" precomposed and "e" followed by U+0301 are the same text, but
// arrive in either form (file systems hand out names decomposed). Compare in one form only.
/// Normalization Form C.
std::string canonicallyComposed(std::string_view text);

// Full case mapping with the root locale (so "ß" uppercases to "SS" and "I" never becomes "ı").
std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);
std::string caseFolded(std::string_view text);
/// Equal after full case folding, without locale, and up to canonical equivalence.
bool equalsIgnoringCase(std::string_view left, std::string_view right);
/// Whether `text` starts with `prefix`, compared character by character after case folding.
bool hasPrefixIgnoringCase(std::string_view text, std::string_view prefix);

// Trimming and cleaning.
std::string trimmingWhiteSpace(std::string_view text);    // Unicode white space and line breaks
std::string trimmingSpacesAndTabs(std::string_view text); // U+0020 and U+0009 only
std::string removingBidiControls(std::string_view text);

// Folding for matching typed text, without locale. Full-width and half-width forms take their
// ordinary forms, but no other compatibility mapping applies: ligatures, superscripts and
// circled digits keep their identity. Results are NFC, so equal strings mean canonically
// equivalent folds. One character may fold to several ("ß" gives "ss").
/// Width folded, nonspacing marks dropped, fully case folded: "Ｅ", "É" and "e" all give "e".
std::string matchingFolded(std::string_view text);
/// Width and case folded with the marks kept, so "CAFE" and "cafe" agree and "café" differs.
std::string nameKeyFolded(std::string_view text);
/// The matching fold of each character of `text`, one entry per character.
std::vector<std::string> matchingFoldedCharacters(std::string_view text);

// Classes of one whole character (a grapheme cluster). Letter and number go by the first scalar;
// a number is any numeric scalar, so "½" counts. A cluster of several scalars is lowercase when it
// is its own lowercase mapping but not its own uppercase one (uppercase the other way round).
bool isLetterCharacter(std::string_view character);
bool isNumberCharacter(std::string_view character);
bool isLowercaseCharacter(std::string_view character);
bool isUppercaseCharacter(std::string_view character);
/// A character whose first scalar is white space (so CR LF is one white-space character).
bool isWhiteSpaceCharacter(std::string_view character);
/// The text without its white-space characters.
std::string removingWhiteSpaceCharacters(std::string_view text);

// Runs of folded characters, compared whole character against whole character (so the folds of
// "ß" and of "ss" never line up). Both sides are lists such as `matchingFoldedCharacters` gives.
/// Whether `run` occurs in `folded` starting at character `at`.
bool hasFoldedRunAt(std::span<const std::string> folded, std::span<const std::string> run, std::size_t at);
/// The first character position at or after `from` where `run` occurs in `folded`; an empty run
/// occurs at `from` itself when that lies within the text.
std::optional<std::size_t> firstFoldedRun(std::span<const std::string> folded,
                                          std::span<const std::string> run, std::size_t from = 0);

} // namespace kestrova::text
