#pragma once

// The rules snippet names, subjects and bodies must meet. Every length counts characters as the
// user sees them (extended grapheme clusters).

#include <cstddef>
#include <set>
#include <string>
#include <string_view>

namespace kestrova::SnippetRules {

inline constexpr std::size_t maxNameLength = 60;
inline constexpr std::size_t maxBodyLength = 20000;
inline constexpr std::string_view newName = "New Snippet";

/// U+000A to U+000D, U+0085, U+2028 and U+2029: each one separates lines on its own.
bool isLineBreak(char32_t scalar);
/// White space that is no line break: blanks and tabs of every width.
bool isHorizontalSpace(char32_t scalar);
std::string trimmingHorizontalSpace(std::string_view text);

/// More characters than a body may hold. The store and the body editor both ask this, so an edit
/// the editor lets through is never refused when it is stored.
bool isBodyTooLong(std::string_view body);

/// The text as one line: every line break becomes a blank, then horizontal space is trimmed from
/// both ends. Inner runs stay, so a CR LF pair leaves two blanks.
std::string oneLine(std::string_view text);
inline std::string cleanName(std::string_view text) {
    return oneLine(text);
}
inline std::string cleanSubject(std::string_view text) {
    return oneLine(text);
}

/// What names clash by: the name made one line, folded by case and width but not by diacritics,
/// so "CAFE" clashes with "cafe" and "Café" does not.
std::string nameKey(std::string_view name);
/// `name` made one line when its key is free, it is not empty and it fits; otherwise the first
/// free "base 2", "base 3" … with the base cut so the whole name fits.
std::string freeName(std::string_view name, const std::set<std::string>& taken);

} // namespace kestrova::SnippetRules
