#pragma once

#include <cstddef>
#include <optional>
#include <variant>

namespace kestrova {

/// The next action that brings the mailbox sidebar toward a mailbox.
struct MailboxSidebarStep {
    /// Select this row: it is the mailbox.
    struct Select {
        std::size_t row = 0;
        bool operator==(const Select&) const = default;
    };
    /// Expand this row, read the rows again and ask for the next step.
    struct Expand {
        std::size_t row = 0;
        bool operator==(const Expand&) const = default;
    };
    /// The sidebar offers no way to the mailbox.
    struct NotFound {
        bool operator==(const NotFound&) const = default;
    };
    using Value = std::variant<Select, Expand, NotFound>;

    Value value;

    static MailboxSidebarStep select(std::size_t row) { return {Select{row}}; }
    static MailboxSidebarStep expand(std::size_t row) { return {Expand{row}}; }
    static MailboxSidebarStep notFound() { return {NotFound{}}; }

    /// The row to select; nothing for the other steps.
    std::optional<std::size_t> selectedRow() const {
        const auto* step = std::get_if<Select>(&value);
        return step ? std::optional(step->row) : std::nullopt;
    }
    /// The row to expand; nothing for the other steps.
    std::optional<std::size_t> expandedRow() const {
        const auto* step = std::get_if<Expand>(&value);
        return step ? std::optional(step->row) : std::nullopt;
    }

    bool operator==(const MailboxSidebarStep&) const = default;
};

} // namespace kestrova
