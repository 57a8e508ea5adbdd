#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

/// One mailbox as Mail lists it in its Move to / Copy to menus (or, with no indices, in its sidebar).
struct MailboxEntry {
    /// Menu titles from the top level down to the mailbox's item, exactly as read.
    std::vector<std::string> path;
    /// The position of each title's item in its menu level, counting every item read.
    std::vector<int> indices;
    /// The path as shown to the user.
    std::vector<std::string> displayPath;

    /// Without a display path the entry shows `MailboxList::collapse(path)`.
    MailboxEntry(std::vector<std::string> path, std::vector<int> indices,
                 std::optional<std::vector<std::string>> displayPath = std::nullopt);

    /// The last title of the display path; empty when there is none.
    std::string name() const;

    bool operator==(const MailboxEntry&) const = default;
};

} // namespace kestrova

template <> struct std::hash<kestrova::MailboxEntry> {
    std::size_t operator()(const kestrova::MailboxEntry& entry) const noexcept;
};
