/*
 * Cuts titles, mailbox paths and snippet bodies into styled runs. Each builder adds its pieces in
 * reading order through append, which joins neighbours of the same style, so a run ends only where
 * the weight or tone changes. Titles and paths share the step that marks matched characters, while
 * snippet bodies are split at their template markers.
 */
#include "app/pickers/TextRuns.hpp"

#include "core/snippets/SnippetExpansion.hpp"
#include "core/support/Text.hpp"

#include <algorithm>

namespace kestrova::TextRuns {

namespace {

/// Adds text in a style, joining it to the last run when that has the same style.
void append(std::vector<TextRun>& runs, std::string_view text, TextRun::Weight weight, TextRun::Tone tone) {
    // Empty text adds no run, so callers can pass an empty title or the nothing between two
    // adjacent markers.
    if (text.empty()) {
        return;
    }
    if (!runs.empty() && runs.back().weight == weight && runs.back().tone == tone) {
        runs.back().text += text;
        return;
    }
    runs.push_back({std::string(text), weight, tone});
}

/// `text` in the base style, with the characters at `positions` bold and primary.
void appendHighlighted(std::vector<TextRun>& runs, std::string_view text, const std::vector<int>& positions,
                       TextRun::Weight weight, TextRun::Tone tone) {
    // Without matches the text goes in whole, with no need to split it into characters.
    if (positions.empty()) {
        append(runs, text, weight, tone);
        return;
    }
    const std::vector<std::string> characters = text::characters(text);
    for (std::size_t index = 0; index < characters.size(); ++index) {
        // Positions need no order and may repeat, as each character is searched for among them.
        // "Inbox" with 0 and 1 gives "In" bold and primary, then "box" in the base style.
        const bool matched =
            std::find(positions.begin(), positions.end(), static_cast<int>(index)) != positions.end();
        if (matched) {
            append(runs, characters[index], TextRun::Weight::bold, TextRun::Tone::primary);
        } else {
            append(runs, characters[index], weight, tone);
        }
    }
}

} // namespace

std::vector<TextRun> title(std::string_view title, const std::vector<int>& positions, TextRun::Weight weight,
                           TextRun::Tone tone) {
    std::vector<TextRun> runs;
    appendHighlighted(runs, title, positions, weight, tone);
    return runs;
}

std::vector<TextRun> mailboxPath(const MailboxMatch& match) {
    static const std::vector<int> none;
    const std::vector<std::string>& titles = match.entry.displayPath;
    std::vector<TextRun> runs;
    for (std::size_t index = 0; index < titles.size(); ++index) {
        // Only the last title is the mailbox's own name. Parents share the separator's style, so
        // without matches "Work" and "Clients" give two runs: "Work" with the separator, then
        // "Clients".
        const bool isName = index + 1 == titles.size();
        if (index > 0) {
            append(runs, pathSeparator, TextRun::Weight::regular, TextRun::Tone::secondary);
        }
        // There may be fewer highlight lists than titles; a title without one is drawn with no
        // matches.
        const std::vector<int>& positions = index < match.highlights.size() ? match.highlights[index] : none;
        appendHighlighted(runs, titles[index], positions,
                          isName ? TextRun::Weight::medium : TextRun::Weight::regular,
                          isName ? TextRun::Tone::primary : TextRun::Tone::secondary);
    }
    return runs;
}

std::vector<TextRun> snippetBody(std::string_view body) {
    std::vector<TextRun> runs;
    std::size_t from = 0;
    while (from < body.size()) {
        // Markers hold no braces, so they never overlap: take the nearest one.
        std::size_t at = std::string_view::npos;
        std::string_view marker;
        for (const std::string& candidate : SnippetExpansion::markers()) {
            // npos is the largest value, so a marker that is not found never wins, and on a tie
            // the earlier candidate stays.
            if (const std::size_t found = body.find(candidate, from); found < at) {
                at = found;
                marker = candidate;
            }
        }
        // With no marker left the count is huge, and substr cuts it to the rest of the body.
        append(runs, body.substr(from, at - from), TextRun::Weight::regular, TextRun::Tone::primary);
        if (at == std::string_view::npos) {
            break;
        }
        append(runs, marker == SnippetExpansion::cursorMarker ? cursorBar : marker, TextRun::Weight::regular,
               TextRun::Tone::accent);
        // Moves on by the marker's own length, not that of the bar drawn for it: in "Hi {cursor}!"
        // the marker starts at 3 and the next search at 11. A marker must not be empty, or the
        // loop would stay in place.
        from = at + marker.size();
    }
    return runs;
}

// Styles are lost, and a cursor marker comes back as its bar, so a snippet's runs do not give back
// its exact body.
std::string plainText(const std::vector<TextRun>& runs) {
    std::string text;
    for (const TextRun& run : runs) {
        text += run.text;
    }
    return text;
}

} // namespace kestrova::TextRuns
