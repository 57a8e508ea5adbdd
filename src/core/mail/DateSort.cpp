/*
 * Turns sort-menu checkmarks into a date order, giving one only when a date key and exactly one
 * direction are checked.
 */
#include "core/mail/DateSort.hpp"

namespace kestrova {

namespace {
bool isChecked(const std::map<std::string, bool>& marks, const std::string& identifier) {
    const auto found = marks.find(identifier);
    return found != marks.end() && found->second;
}
} // namespace

std::optional<DateSort> dateSort(const std::map<std::string, bool>& marks) {
    if (!isChecked(marks, "Mail.menuBar.viewMenu.sortBy.date") &&
        !isChecked(marks, "Mail.menuBar.viewMenu.sortBy.dateSent")) {
        return std::nullopt;
    }
    const bool descending = isChecked(marks, "Mail.menuBar.viewMenu.sortBy.descending");
    const bool ascending = isChecked(marks, "Mail.menuBar.viewMenu.sortBy.ascending");
    // Equal means both are checked or neither is, as when the map lacks both items, so no
    // direction can be told.
    if (descending == ascending) {
        return std::nullopt;
    }
    return descending ? DateSort::newestFirst : DateSort::oldestFirst;
}

} // namespace kestrova
