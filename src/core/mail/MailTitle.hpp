#pragma once

// How Mail's live titles are compared with Mail's own strings: invisible direction marks,
// no-break spaces and a trailing ellipsis never decide a match.

#include <cstddef>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace kestrova {

namespace MailTitle {

/// The marks, embeddings, overrides and isolates of bidirectional text.
const std::set<char32_t>& bidiMarks();
/// U+00A0 and U+202F.
const std::set<char32_t>& noBreakSpaces();

/// Bidirectional marks removed, no-break spaces made spaces, then as MenuTitleMatch::normalize:
/// composed (NFC), trimmed, one trailing "…" or "..." removed, trimmed again.
std::string normalize(std::string_view title);

} // namespace MailTitle

namespace MailLayout {

/// The index of the first sidebar row whose title is the named mailbox, both normalised as
/// Mail's titles; absent titles are skipped, and a name that normalises to nothing finds no row.
std::optional<std::size_t> sidebarRow(std::string_view name,
                                      std::span<const std::optional<std::string>> rows);

} // namespace MailLayout

} // namespace kestrova
