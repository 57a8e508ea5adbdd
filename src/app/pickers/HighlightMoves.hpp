#pragma once

// Where a picker's highlight goes for a move over the lines that can be chosen.

#include "app/panels/FieldCommand.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::HighlightMoves {

/// The line `step` positions away from `selected` among `candidates` (ascending line indexes),
/// stopping at the first and the last; never wraps. When nothing or a line outside the candidates
/// is selected, a positive step goes to the first candidate and any other to the last. Nothing
/// when there are no candidates.
std::optional<int> target(const std::vector<int>& candidates, std::optional<int> selected, int step);

/// The same over the lines for which `selectable` holds.
template <typename Line, typename Selectable>
std::optional<int> target(const std::vector<Line>& lines, Selectable selectable, std::optional<int> selected,
                          int step) {
    std::vector<int> candidates;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (selectable(lines[index])) {
            candidates.push_back(static_cast<int>(index));
        }
    }
    return target(candidates, selected, step);
}

/// Which keys of the search field move a picker's highlight besides ↑ and ↓.
struct Keys {
    /// Tab moves down and Shift-Tab up.
    bool tab = false;
    /// Page Up and Page Down move this many lines; 0 leaves them to the field.
    int page = 0;

    bool operator==(const Keys&) const = default;
};

/// How far the field command moves the highlight; nothing for a command that moves nothing.
std::optional<int> step(FieldCommand command, Keys keys);
/// What a picker does with the keys of its search field.
struct FieldActions {
    std::function<void(int step)> move;
    /// Return.
    std::function<void()> choose;
    /// Escape.
    std::function<void()> cancel;
};
/// Runs the action of the field command; false for a command the picker leaves to the field.
bool handle(FieldCommand command, Keys keys, const FieldActions& actions);

/// ⌃N moves down and ⌃P up; nothing for any other character.
std::optional<int> controlStep(const std::string& character);

} // namespace kestrova::HighlightMoves
