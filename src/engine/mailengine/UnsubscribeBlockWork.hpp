#pragma once

// One run of Unsubscribe & Block in Mail, as the engine drives it: the reading of the selection
// and the plan, then the steps in Mail. Both block the actions queue while Mail or the user
// answers. One object holds one run's script, made anew for each run.

#include "core/links/UnsubscribeBlockPlan.hpp"
#include "engine/actions/ActionResult.hpp"
#include "engine/actions/MailActions.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

namespace kestrova {

class UnsubscribeBlockWork {
public:
    /// The plan made from the selection read by script.
    struct Reading {
        UnsubscribeBlock::Plan plan;
        bool operator==(const Reading&) const = default;
    };

    virtual ~UnsubscribeBlockWork() = default;

    /// Asks for Automation over Mail, reads the selection, groups its senders and plans.
    [[nodiscard]] virtual std::variant<Reading, ActionFailure> read() = 0;
    /// Unsubscribes, blocks and archives the groups' senders.
    virtual ActionResult perform(const std::vector<UnsubscribeBlock::SenderGroup>& groups, std::int32_t pid,
                                 MailActions& actions, const std::function<bool()>& isCancelled) = 0;
};

/// Makes the work of one run.
using UnsubscribeBlockWorkMaker = std::function<std::shared_ptr<UnsubscribeBlockWork>()>;

} // namespace kestrova
