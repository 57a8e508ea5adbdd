#pragma once

#include "core/commands/AfterArchive.hpp"
#include "core/commands/Command.hpp"
#include "core/commands/CommandSpec.hpp"

namespace kestrova {

/// What the engine reads of the message list around one Command: whether the selection has to be
/// repaired after its messages left, and what is counted for the toast. Made on the main thread
/// when the Command starts, from the settings in force then.
struct ListWatchPlan {
    Command command = Command::next;
    /// Which neighbour is selected after messages leave the list.
    AfterArchive afterArchive = AfterArchive::older;
    /// Count what is left in an inbox after messages leave it.
    bool inboxZeroMode = false;
    /// The two settings that decide whether a conditional removal takes the messages out.
    EffectSettings effectSettings{};

    /// Whether the list has to be read again after the Command: Mail selects a neighbour of the
    /// leaving messages, or Inbox Zero mode counts what is left.
    bool removesSelection() const;

    bool operator==(const ListWatchPlan&) const = default;
};

} // namespace kestrova
