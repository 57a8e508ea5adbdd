#pragma once

#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "core/feedback/CommandFailure.hpp"
#include "core/feedback/Toast.hpp"
#include "platform/ax/AXValue.hpp"

#include <optional>
#include <string>

namespace kestrova {

/// One finished Command as the engine reports it to the application.
struct [[nodiscard]] CommandOutcome {
    /// When the outcome was made, seconds since 1970.
    double time = 0;
    /// The typed keys of the Command's ticket.
    std::string key{};
    Command command = Command::next;
    CommandContext context = CommandContext::messageList;
    bool succeeded = false;
    std::optional<CommandFailure> failure{};
    /// Mail's window in screen coordinates, origin at the bottom left, to place the toast; absent
    /// when it was not read.
    std::optional<platform::AXRect> mailWindowFrame{};
    /// What the success toast tells.
    CommandSuccess success = CommandSuccess::done();
    ToastFacts facts{};

    bool operator==(const CommandOutcome&) const = default;
};

} // namespace kestrova
