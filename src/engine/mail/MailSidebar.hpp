#pragma once

// Reads and drives Mail's mailbox sidebar, the outline "MailboxesOutlineView" in Mail's focused
// window: finds it, reads its rows, tells the selected row and its parent, expands and selects
// rows. No operation throws; every Accessibility call is bounded by a messaging time-out of at
// most 0.5 s and the operations stop when their deadlines come near.

#include "core/mail/MailboxSidebarRow.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrova::MailSidebar {

/// Where the sidebar is.
struct Found {
    struct Outline {
        platform::AXElement window;
        platform::AXElement outline;
        bool operator==(const Outline&) const = default;
    };
    /// Collapsed by the user to under 20 points, or of unreadable size for a go-to by name.
    struct Hidden {
        bool operator==(const Hidden&) const = default;
    };
    struct NotFound {
        bool operator==(const NotFound&) const = default;
    };
    /// Not found or hidden, and the deadline had passed.
    struct TimedOut {
        bool operator==(const TimedOut&) const = default;
    };

    std::variant<Outline, Hidden, NotFound, TimedOut> value;

    bool operator==(const Found&) const = default;
};

/// Who reads the sidebar; each sets the search time, row limit, attributes and what a time-out
/// gives (see `CallerRules`).
enum class Caller { namedGoTo, mailboxList };

/// How a row is selected and confirmed.
enum class SelectStyle {
    /// Write the outline's selection; confirm by the row or by the outline.
    outlineFirst,
    /// Write the row's selection; confirm by the row, leniently.
    rowFirst,
};

/// What differs between the callers.
struct CallerRules {
    /// The time allowed to search the window for the outline.
    Duration searchTime;
    /// Whether an outline of unreadable size counts as hidden (else as found).
    bool unreadableSizeIsHidden;
    int maxRows;
    /// Whether level, disclosure and selection are read besides the name.
    bool readsRowState;
    /// How long after the start the row reads may take at most, on top of the caller's deadline.
    std::optional<Duration> rowReadSpan;
    /// Whether an empty row list needs a readable row count to count as empty.
    bool emptyNeedsCount;
    /// Whether a time-out while reading rows keeps the rows read so far (else gives nothing).
    bool keepsPartialRows;
};
const CallerRules& rules(Caller caller);

struct Rows {
    std::vector<platform::AXElement> elements;
    std::vector<MailboxSidebarRow> rows;
    bool operator==(const Rows&) const = default;
};

/// The single selected row's name and its parent row's name.
struct SelectedNames {
    std::optional<std::string> row;
    std::optional<std::string> parent;
    bool operator==(const SelectedNames&) const = default;
};

/// Deadlines are on `clock`; never when the caller gives none.
Found find(platform::Accessibility& ax, const platform::Clock& clock, std::int32_t pid, Caller caller,
           AbsoluteTime deadline);
/// The row elements and their values, in the same order; nothing when they were not read.
std::optional<Rows> rows(platform::Accessibility& ax, const platform::Clock& clock,
                         const platform::AXElement& outline, AbsoluteTime deadline, Caller caller);
/// Nothing when there is no sidebar, not exactly one selected row, or a read failed.
std::optional<SelectedNames> selectedRowNames(platform::Accessibility& ax, const platform::Clock& clock,
                                              std::int32_t pid);
/// True when the row was told to expand.
bool expand(platform::Accessibility& ax, const platform::AXElement& row);
/// True when the row is confirmed selected.
bool select(platform::Accessibility& ax, const platform::AXElement& row, const platform::AXElement& outline,
            SelectStyle style);

} // namespace kestrova::MailSidebar
