#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// The texts that literal parts of a regular expression can match, worked out from the pattern's
/// own text, so that a hand-written scan keeps no second copy of the pattern's words. Literal
/// means lower-case letters, digits, spaces and escaped dots, in groups and alternations, each
/// optionally followed by "?". Each list is in the order the pattern tries its texts.
namespace PatternLiterals {

using Texts = std::vector<std::u16string>;

/// The texts of every group whose content is all literal, in the order the groups open (a group
/// inside another one follows it).
std::vector<Texts> ofGroups(std::string_view pattern);
/// The texts of a pattern made of literals between two word boundaries ("\b(?:tue|tues)\b"),
/// each starting and ending with a letter or digit; none for any other pattern.
std::optional<Texts> ofWholeWords(std::string_view pattern);

} // namespace PatternLiterals
} // namespace kestrova
