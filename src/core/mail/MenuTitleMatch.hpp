#pragma once

// Comparison of an expected menu title with the titles Mail shows, forgiving surrounding white
// space, a trailing ellipsis and composed versus decomposed accents. Bidirectional marks and
// inner no-break spaces are kept here; titles compared with Mail's own strings go through
// MailTitle::normalize instead.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrova::MenuTitleMatch {

/// In composed form (NFC), trimmed of white space and line breaks, one trailing "…" or "..."
/// removed, trimmed again. For comparison only: stored titles keep the form they were read in.
std::string normalize(std::string_view title);

/// Equal once normalised, or the actual title continues the expected one after one space
/// ("Inbox" matches "Inbox (3)"). An expected title that normalises to nothing never matches.
bool matches(std::string_view expected, std::string_view actual);

/// The first title equal to the expected one once both are normalised; nothing for an expected
/// title that normalises to nothing.
std::optional<std::size_t> exactMatch(std::string_view expected, std::span<const std::string> among);

/// An exact match anywhere wins; otherwise the first title continuing the expected one after a
/// space (tried only when the expected title is not empty once normalised).
std::optional<std::size_t> bestMatch(std::string_view expected, std::span<const std::string> among);

} // namespace kestrova::MenuTitleMatch
