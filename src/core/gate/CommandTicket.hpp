#pragma once

#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "core/filing/QuickFile.hpp"
#include "core/gate/SelectModeStep.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace kestrova {

/// The identity of one accepted Command, from the key gate's acceptance until the engine reports
/// it finished. A ticket that is not the gate's running one any more is stale.
struct CommandTicket {
    /// The gate's ticket counter; the first ticket is 1.
    std::uint64_t id = 0;
    /// The Command to run, after conversation routing.
    Command command = Command::next;
    /// The cancellation epoch in which the ticket was issued.
    std::uint64_t epoch = 0;
    /// The keys as typed, for toasts and the Command Log: "e", "g i", "Return", "↓", "⌘U" …
    std::string keys{};
    /// The Select Mode step this Command performs; nothing for every other Command.
    std::optional<SelectModeStep> selectModeStep{};
    /// The Select Mode session the step belongs to; 0 without a step.
    std::uint64_t selectModeSession = 0;
    /// The filing shortcut a `quickFile` Command runs.
    std::optional<QuickFile> quickFile{};

    bool operator==(const CommandTicket&) const = default;
};

/// A Command typed ahead while another runs.
struct QueuedCommand {
    Command command = Command::next;
    CommandContext context = CommandContext::messageList;
    CommandTicket ticket{};

    bool operator==(const QueuedCommand&) const = default;
};

} // namespace kestrova

template <> struct std::hash<kestrova::CommandTicket> {
    std::size_t operator()(const kestrova::CommandTicket& ticket) const noexcept {
        // Equal tickets have equal ids and equal filing-shortcut ids, so this agrees with ==.
        std::size_t hash = std::hash<std::uint64_t>{}(ticket.id);
        const auto mix = [&hash](std::size_t value) { hash = hash * 1'000'003 ^ value; };
        mix(static_cast<std::size_t>(ticket.command));
        mix(std::hash<std::uint64_t>{}(ticket.epoch));
        mix(std::hash<std::string>{}(ticket.keys));
        mix(ticket.selectModeStep ? std::hash<kestrova::SelectModeStep>{}(*ticket.selectModeStep) : 0);
        mix(std::hash<std::uint64_t>{}(ticket.selectModeSession));
        mix(ticket.quickFile ? std::hash<std::string>{}(ticket.quickFile->id) : 0);
        return hash;
    }
};
