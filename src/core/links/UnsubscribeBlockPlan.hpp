#pragma once

// Whether one Unsubscribe & Block run fails at once, asks the user first or goes ahead, and the
// note that explains the Command in Settings.

#include "core/commands/FailureReason.hpp"
#include "core/commands/UnsubscribeBlock.hpp"
#include "core/feedback/FailureToast.hpp"

#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {
class EffectiveKeymap;
}

namespace kestrova::UnsubscribeBlock {

/// The decision for one run.
struct [[nodiscard]] Plan {
    /// Stop at once with this failure.
    struct Fail {
        FailureReason reason;
        FailureToast toast;
        bool operator==(const Fail&) const = default;
    };
    /// Ask the user; on consent act on these groups.
    struct Ask {
        Confirmation confirmation;
        std::vector<SenderGroup> groups;
        bool operator==(const Ask&) const = default;
    };
    /// Act on these groups without asking.
    struct Go {
        std::vector<SenderGroup> groups;
        bool operator==(const Go&) const = default;
    };

    using Value = std::variant<Fail, Ask, Go>;

    Value value;

    static Plan fail(FailureReason reason, FailureToast toast) { return {Fail{reason, std::move(toast)}}; }
    static Plan ask(Confirmation confirmation, std::vector<SenderGroup> groups) {
        return {Ask{std::move(confirmation), std::move(groups)}};
    }
    static Plan go(std::vector<SenderGroup> groups) { return {Go{std::move(groups)}}; }

    template <typename Case> const Case* as() const { return std::get_if<Case>(&value); }

    bool operator==(const Plan&) const = default;
};

/// The plan for the selected messages' sender groups. `correspondents` holds the lower-case
/// addresses the user has written to; absent when that could not be found out, which differs from
/// an empty set (written to none of them).
Plan plan(int selectedCount, const std::vector<SenderGroup>& groups,
          const std::optional<std::set<std::string>>& correspondents);

/// The behaviour pane's note: the Command's ⌘-shortcut in this keymap and what the Command does.
std::string settingsNote(const EffectiveKeymap& keymap);

} // namespace kestrova::UnsubscribeBlock
