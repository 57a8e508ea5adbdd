#pragma once

#include "core/sync/SyncStatus.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace kestrova {

/// The note under the Snippets list: why snippets stay on this Mac, if any do.
struct SnippetSyncNote {
    /// Sync runs and at least one snippet does not fit.
    struct OverBudget {
        std::int64_t usedBytes = 0;
        std::int64_t localOnly = 0;
        bool operator==(const OverBudget&) const = default;
    };
    struct Off {
        bool operator==(const Off&) const = default;
    };
    struct Unavailable {
        bool operator==(const Unavailable&) const = default;
    };
    struct SignedOut {
        bool operator==(const SignedOut&) const = default;
    };

    std::variant<OverBudget, Off, Unavailable, SignedOut> value;

    /// The note for the switch, the sync status and what `usage` found; nothing when every snippet
    /// travels.
    static std::optional<SnippetSyncNote> make(bool syncOn, const SyncStatus& status, std::int64_t usedBytes,
                                               std::int64_t localOnly);

    std::string line() const;
    /// The title of the link that turns sync on, shown only while it is off.
    std::optional<std::string> linkTitle() const;

    bool operator==(const SnippetSyncNote&) const = default;
};

} // namespace kestrova
