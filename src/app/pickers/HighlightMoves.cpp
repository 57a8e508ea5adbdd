/*
 * Turns the commands of a picker's search field into moves over a list in which some lines cannot
 * be chosen. A command first becomes a signed step, which the picker's move callback receives, and
 * target then turns a step into a line index. Nothing here keeps state, so the caller passes the
 * selection in each time.
 */
#include "app/pickers/HighlightMoves.hpp"

#include <algorithm>

namespace kestrova::HighlightMoves {

std::optional<int> target(const std::vector<int>& candidates, std::optional<int> selected, int step) {
    if (candidates.empty()) {
        return std::nullopt;
    }
    // No selection and a selection missing from the candidates both end up as end(), so one test
    // covers them.
    const auto at = selected ? std::ranges::find(candidates, *selected) : candidates.end();
    if (at == candidates.end()) {
        return step > 0 ? candidates.front() : candidates.back();
    }
    const int last = static_cast<int>(candidates.size()) - 1;
    const int position = std::clamp(static_cast<int>(at - candidates.begin()) + step, 0, last);
    return candidates[static_cast<std::size_t>(position)];
}

std::optional<int> step(FieldCommand command, Keys keys) {
    switch (command) {
    case FieldCommand::up:
        return -1;
    case FieldCommand::down:
        return 1;
    case FieldCommand::backTab:
        // Without the tab rule this gives nothing, so handle returns false and the key stays with
        // the field.
        return keys.tab ? std::optional(-1) : std::nullopt;
    case FieldCommand::tab:
        return keys.tab ? std::optional(1) : std::nullopt;
    case FieldCommand::pageUp:
        return keys.page > 0 ? std::optional(-keys.page) : std::nullopt;
    case FieldCommand::pageDown:
        return keys.page > 0 ? std::optional(keys.page) : std::nullopt;
    case FieldCommand::newline:
    case FieldCommand::cancel:
        return std::nullopt;
    }
    return std::nullopt;
}

bool handle(FieldCommand command, Keys keys, const FieldActions& actions) {
    if (const std::optional<int> moved = step(command, keys)) {
        actions.move(*moved);
        return true;
    }
    if (command == FieldCommand::newline) {
        actions.choose();
        return true;
    }
    if (command == FieldCommand::cancel) {
        actions.cancel();
        return true;
    }
    return false;
}

std::optional<int> controlStep(const std::string& character) {
    if (character == "n") {
        return 1;
    }
    return character == "p" ? std::optional(-1) : std::nullopt;
}

} // namespace kestrova::HighlightMoves
