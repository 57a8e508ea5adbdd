#pragma once

#include "core/gate/KeyGate.hpp"
#include "engine/mailengine/CommandOutcome.hpp"
#include "platform/ax/AXElement.hpp"

#include <cstdint>
#include <optional>
#include <variant>

namespace kestrova {

/// What every worker hands back to end its Command's ticket.
struct [[nodiscard]] CommandCompletion {
    /// What to do with the watch for Mail settling after a Command that moved focus.
    struct Settle {
        /// Watch whether Mail's focused window leaves `window`, the one the Command started from.
        struct Watch {
            platform::AXElement window;
            std::int32_t pid = 0;
            bool operator==(const Watch&) const = default;
        };
        /// Leave the window being watched as it is.
        struct Keep {
            bool operator==(const Keep&) const = default;
        };
        /// Forget the window being watched.
        struct Clear {
            bool operator==(const Clear&) const = default;
        };
        using Value = std::variant<Watch, Keep, Clear>;

        Value value;

        static Settle watch(platform::AXElement window, std::int32_t pid) {
            return {Watch{std::move(window), pid}};
        }
        static Settle keep() { return {Keep{}}; }
        static Settle clear() { return {Clear{}}; }

        bool operator==(const Settle&) const = default;
    };

    /// The Command did what it was for; the key gate waits for Mail to settle only after a success.
    bool succeeded = false;
    /// What the application shows and logs; absent: no toast, no log line, no delegate call.
    std::optional<CommandOutcome> outcome{};
    /// The change a Select Mode step makes to its session.
    std::optional<SelectModeUpdate> selectMode{};
    Settle settle = Settle::keep();
    /// The undo steps a Quick File's filing took, which the next Undo presses; read only when the
    /// outcome is a Quick File's.
    std::optional<int> quickFileUndoSteps{};

    /// Ends a ticket without any trace for the user.
    static CommandCompletion quiet() { return {}; }

    bool operator==(const CommandCompletion&) const = default;
};

} // namespace kestrova
