#pragma once

// What the snippet body editor decides, over the text as the text view holds it: UTF-16, with
// positions and lengths in UTF-16 code units.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::BodyEditing {

struct Range {
    std::size_t location = 0;
    std::size_t length = 0;

    std::size_t end() const { return location + length; }
    bool operator==(const Range&) const = default;
};

/// `range` of the text replaced by `replacement`.
struct Edit {
    Range range;
    std::u16string replacement;

    bool operator==(const Edit&) const = default;
};

/// Every occurrence of `part`, left to right, case-sensitive and not overlapping.
std::vector<Range> occurrences(std::u16string_view text, std::u16string_view part);
/// The ranges drawn in the accent colour: each of the four markers wherever it occurs.
std::vector<Range> tintRanges(std::u16string_view text);

/// The text that `edit` gives; the range is clamped to the text.
std::u16string applying(std::u16string_view text, const Edit& edit);
/// Whether the text `edit` gives stays within the body's length limit, counted exactly as the
/// snippet store counts it.
bool accepts(std::u16string_view text, const Edit& edit);

/// "Insert Cursor Marker": the edits to make in order (every marker removed, last first, then the
/// one marker put over the selection) and the caret after the marker. Both ends of the selection
/// follow each removal, so the marker never takes text the user did not select.
struct MarkerPlan {
    std::vector<Edit> edits;
    std::size_t caret = 0;

    bool operator==(const MarkerPlan&) const = default;
};
MarkerPlan insertCursorMarker(std::u16string_view text, Range selection);

/// The selection kept when the same snippet's text is replaced from outside: the old one while it
/// lies within the new text, else a caret at the new text's end.
Range keptSelection(Range selection, std::size_t newLength);

} // namespace kestrova::BodyEditing
