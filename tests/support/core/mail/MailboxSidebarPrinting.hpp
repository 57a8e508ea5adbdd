#pragma once

// Sidebar steps and rows for tests: short to write, readable in failures.

#include "core/mail/MailboxSidebarRow.hpp"
#include "core/mail/MailboxSidebarStep.hpp"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace kestrova {

inline void PrintTo(const MailboxSidebarStep& step, std::ostream* out) {
    if (const auto row = step.selectedRow()) {
        *out << "select " << *row;
    } else if (const auto expanded = step.expandedRow()) {
        *out << "expand " << *expanded;
    } else {
        *out << "notFound";
    }
}

inline const auto select = MailboxSidebarStep::select;
inline const auto expand = MailboxSidebarStep::expand;
inline const MailboxSidebarStep notFound = MailboxSidebarStep::notFound();

/// A sidebar row as read by the stepping callers.
inline MailboxSidebarRow sidebarRow(std::string name, std::optional<int> level,
                                    std::optional<bool> expanded = std::nullopt, bool selected = false) {
    return {std::move(name), level, expanded, selected};
}

} // namespace kestrova
