#pragma once

// How a picker row's text is drawn: stretches of plain text, each in one weight and one tone. The
// windows only turn weights into fonts and tones into colours.

#include "core/matching/MailboxMatch.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct TextRun {
    enum class Weight { regular, medium, semibold, bold };
    /// Primary is the text's own colour, secondary the dimmer one; accent marks a snippet's
    /// template markers, which only the snippet preview shows.
    enum class Tone { primary, secondary, accent };

    std::string text;
    Weight weight = Weight::regular;
    Tone tone = Tone::primary;

    bool operator==(const TextRun&) const = default;
};

namespace TextRuns {

/// Between the titles of a mailbox's path.
inline constexpr std::string_view pathSeparator = "  \u25B8  ";

/// A row's title in `weight` and `tone` (a palette row's regular and primary), with the characters at
/// `positions` bold. Positions count characters of the title; those at or past its end (a stale row) are
/// ignored.
std::vector<TextRun> title(std::string_view title, const std::vector<int>& positions,
                           TextRun::Weight weight = TextRun::Weight::regular,
                           TextRun::Tone tone = TextRun::Tone::primary);
/// A mailbox's display path joined by `pathSeparator`: the parents and separators regular and
/// secondary, the mailbox's own name medium and primary, and each title's matched characters bold
/// and primary.
std::vector<TextRun> mailboxPath(const MailboxMatch& match);
/// A snippet body as its preview shows it: the text primary and every template marker accent, each
/// "{cursor}" drawn as one `cursorBar`.
std::vector<TextRun> snippetBody(std::string_view body);
inline constexpr std::string_view cursorBar = "\u258F";
/// The runs' texts joined.
std::string plainText(const std::vector<TextRun>& runs);

} // namespace TextRuns

} // namespace kestrova
