#pragma once

#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "core/gate/CommandTicket.hpp"
#include "core/gate/SelectMode.hpp"
#include "core/gate/TicketCancellation.hpp"
#include "core/settings/KestrovaSettings.hpp"
#include "engine/actions/ListWatchPlan.hpp"
#include "engine/mailengine/PalettePick.hpp"
#include "engine/mailengine/SnippetPick.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

class ListWatch;
class MailActions;
class TieWatch;
struct PickerServices;

namespace platform {
class MainQueue;
}

/// Everything `MailEngine::run` captured on the main thread for the worker of one Command: plain
/// values and objects with locks of their own, so the worker never reads the engine's state.
struct CommandRun {
    Command command = Command::next;
    CommandContext context = CommandContext::messageList;
    /// The typed keys, carried unchanged into the outcome.
    std::string key{};
    std::int32_t pid = 0;
    CommandTicket ticket{};
    std::shared_ptr<const TicketCancellation> cancellation{};
    /// Where the worker's result goes; reached without the engine.
    std::shared_ptr<platform::MainQueue> mainQueue{};
    /// The settings when the Command started; later changes do not reach it.
    KestrovaSettings settings{};
    /// The message-list follow-up; absent: the list is neither snapshotted nor read again.
    std::optional<ListWatchPlan> plan{};
    /// How often Undo is pressed.
    int undoPresses = 1;
    std::optional<PalettePick> palettePick{};
    std::optional<SnippetPick> snippetPick{};
    /// The Select Mode state of a step's session.
    std::optional<SelectMode> selectModeState{};
    std::shared_ptr<MailActions> actions{};
    /// The mail route's readings of the message list around the Command.
    std::shared_ptr<ListWatch> listWatch{};
    /// The mail route's tie of a reply window to its original, for the Commands that answer the
    /// selection.
    std::shared_ptr<const TieWatch> tieWatch{};
    /// The snippet route's: the value of the date marker, made on the main thread, and the
    /// services it types through.
    std::string today{};
    std::shared_ptr<const PickerServices> services{};

    /// Workers test it between steps; once true they stop without completing.
    bool isCancelled() const { return cancellation->isCancelled(ticket); }
};

} // namespace kestrova
