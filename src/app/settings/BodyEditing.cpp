/*
 * Makes the snippet editor's text decisions as functions that change nothing themselves: they
 * return ranges, edits or a new text for the caller to use. The marker search serves both the
 * tinting and the plan that moves the cursor marker. Text is converted to UTF-8 only for the
 * length rule, and markers to UTF-16 for searching.
 */
#include "app/settings/BodyEditing.hpp"

#include "core/snippets/SnippetExpansion.hpp"
#include "core/snippets/SnippetRules.hpp"

#include <algorithm>
#include <unicode/unistr.h>

namespace kestrova::BodyEditing {

namespace {

std::u16string utf16(std::string_view text) {
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    // Copies the units out, because the buffer belongs to the local ICU string and goes with it.
    return {reinterpret_cast<const char16_t*>(unicode.getBuffer()),
            static_cast<std::size_t>(unicode.length())};
}

std::string utf8(std::u16string_view text) {
    std::string result;
    // This constructor borrows the caller's buffer instead of copying it; false says that no
    // terminating null is promised.
    icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())).toUTF8String(result);
    return result;
}

/// Where `position` lands once [start, start + length) is removed.
std::size_t afterRemoval(std::size_t position, Range removed) {
    // With 4 to 10 removed, position 12 becomes 6, 7 falls back to 4 and 2 stays.
    if (position >= removed.end()) {
        return position - removed.length;
    }
    return std::min(position, removed.location);
}

} // namespace

std::vector<Range> occurrences(std::u16string_view text, std::u16string_view part) {
    std::vector<Range> found;
    // An empty part would match everywhere without moving the search on, so the loop would never
    // end.
    if (part.empty()) {
        return found;
    }
    for (std::size_t at = text.find(part); at != std::u16string_view::npos;
         at = text.find(part, at + part.size())) {
        found.push_back({at, part.size()});
    }
    return found;
}

std::vector<Range> tintRanges(std::u16string_view text) {
    std::vector<Range> ranges;
    for (const std::string& marker : SnippetExpansion::markers()) {
        const std::vector<Range> found = occurrences(text, utf16(marker));
        ranges.insert(ranges.end(), found.begin(), found.end());
    }
    // The ranges were gathered marker by marker, so they need sorting into text order.
    std::sort(ranges.begin(), ranges.end(),
              [](const Range& left, const Range& right) { return left.location < right.location; });
    return ranges;
}

std::u16string applying(std::u16string_view text, const Edit& edit) {
    // The start is clamped first so that the subtraction can't wrap: in a text of 5, location 3
    // with length 10 replaces the last 2 units, and location 8 appends.
    const std::size_t start = std::min(edit.range.location, text.size());
    const std::size_t length = std::min(edit.range.length, text.size() - start);
    std::u16string result(text.substr(0, start));
    result += edit.replacement;
    result += text.substr(start + length);
    return result;
}

bool accepts(std::u16string_view text, const Edit& edit) {
    return !SnippetRules::isBodyTooLong(utf8(applying(text, edit)));
}

MarkerPlan insertCursorMarker(std::u16string_view text, Range selection) {
    const std::u16string marker = utf16(SnippetExpansion::cursorMarker);
    const std::vector<Range> markers = occurrences(text, marker);
    MarkerPlan plan;
    std::size_t start = selection.location;
    std::size_t end = selection.end();
    // The ranges were measured in the original text, so removing the last marker first keeps the
    // earlier ones valid.
    for (auto found = markers.rbegin(); found != markers.rend(); ++found) {
        plan.edits.push_back({*found, u""});
        start = afterRemoval(start, *found);
        end = afterRemoval(end, *found);
    }
    const std::size_t remaining = text.size() - markers.size() * marker.size();
    start = std::min(start, remaining);
    end = std::clamp(end, start, remaining);
    // Counted in the text as it stands after the removals, so this edit must come last.
    plan.edits.push_back({{start, end - start}, marker});
    plan.caret = start + marker.size();
    return plan;
}

Range keptSelection(Range selection, std::size_t newLength) {
    if (selection.end() <= newLength) {
        return selection;
    }
    return {newLength, 0};
}

} // namespace kestrova::BodyEditing
