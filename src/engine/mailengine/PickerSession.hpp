#pragma once

#include "core/commands/Command.hpp"
#include "core/commands/CommandContext.hpp"
#include "core/gate/CommandTicket.hpp"
#include "engine/actions/ListWatchPlan.hpp"
#include "engine/mailengine/ListBeforePick.hpp"
#include "engine/pickers/PickerKind.hpp"
#include "platform/ax/AXValue.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrova {

/// The one running mailbox or snooze picker of a picker Command.
struct PickerSession {
    enum class Phase { loading, shown, acting, loadFailed };

    /// Every late result is matched against it.
    CommandTicket ticket{};
    Command command = Command::moveTo;
    CommandContext context = CommandContext::messageList;
    PickerKind kind = PickerKind::mailbox(MailboxPickerMode::goTo);
    /// The typed keys reported in the outcome.
    std::string key{};
    std::int32_t pid = 0;
    /// Mail's front window in screen coordinates with the origin at the bottom left.
    std::optional<platform::AXRect> frame{};
    Phase phase = Phase::loading;
    /// The message-list follow-up after a successful move.
    std::optional<ListWatchPlan> watch{};
    /// The list snapshot taken before acting, shared with the work on the picks queue.
    std::shared_ptr<ListBeforePick> before = std::make_shared<ListBeforePick>();
};

} // namespace kestrova
