#pragma once

// The readings of Mail's message list around a Command that changes it: its row and selection
// counts before, the same once Mail has applied the change, how the list is organised and sorted,
// and whether the sidebar shows an inbox. Runs on the engine's serial queues, never the main
// thread; every call carries a messaging time-out of 0.5 s and nothing throws. Row counts come
// from value counts, so rows are fetched only for the indices of small selections.

#include "core/commands/AfterArchive.hpp"
#include "core/feedback/Toast.hpp"
#include "core/mail/DateSort.hpp"
#include "engine/mail/MailAccess.hpp"
#include "engine/mail/MailFocus.hpp"
#include "platform/ax/Accessibility.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace kestrova {

class ListWatch {
public:
    /// The reading taken before a Command.
    struct Before {
        /// The focused window's message list; the follow-up reads this same list even if focus moved.
        platform::AXElement list;
        int rowCount = 0;
        int selectedCount = 0;
        /// The selected rows' "AXIndex" values in selection order; nothing when not asked for or not read.
        std::optional<std::vector<int>> selectedRows;
        bool operator==(const Before&) const = default;
    };

    /// How the list is organised and sorted; each nothing when its check marks were not read.
    struct Organization {
        std::optional<SelectionUnit> unit;
        std::optional<DateSort> sort;
        bool operator==(const Organization&) const = default;
    };

    /// Selections larger than this never have their indices read.
    static constexpr int maxIndexedSelection = 200;
    /// How long `after` waits for Mail to apply a change, and how often it looks.
    static constexpr Duration settleTime = Duration::seconds(0.5);
    static constexpr Duration pollInterval = Duration::seconds(0.03);

    /// `focus` and everything `access` refers to must outlive the watch.
    ListWatch(MailFocus& focus, const MailAccess& access);

    std::optional<Before> before(std::int32_t pid, bool selectedRows);
    /// The list once its row count differs from `before`'s and a row is selected or the list is
    /// empty, or as it is after half a second.
    std::optional<ListState> after(const Before& before);
    Organization listOrganization(std::int32_t pid);
    /// Whether the sidebar's selected row, or the row it sits under, is one of Mail's inboxes.
    bool showsInbox(std::int32_t pid);

private:
    struct Counts {
        std::optional<int> rows;
        std::optional<int> selected;
    };

    Counts counts(const platform::AXElement& list);
    std::optional<int> count(const platform::AXElement& list, const std::string& attribute);
    std::optional<std::vector<int>> selectedIndices(const platform::AXElement& list, int count);

    MailFocus& focus_;
    MailAccess access_;
};

} // namespace kestrova
