#pragma once

#include "core/commands/AfterArchive.hpp"
#include "core/commands/Command.hpp"
#include "core/commands/CommandSpec.hpp"
#include "core/feedback/Toast.hpp"
#include "engine/mail/ListWatch.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace kestrova {

class ListNavigation;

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

    /// Reads the list again once the Command has acted: repairs the selection Mail left after
    /// the messages went, and measures what the toast counts. Reads only what the plan needs;
    /// nothing without a reading from before. May change Mail's selection.
    ToastFacts after(const std::optional<ListWatch::Before>& before, std::int32_t pid, ListWatch& listWatch,
                     const ListNavigation& navigation, const std::function<bool()>& isCancelled) const;

    bool operator==(const ListWatchPlan&) const = default;
};

} // namespace kestrova
