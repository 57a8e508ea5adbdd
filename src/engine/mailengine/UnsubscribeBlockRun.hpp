#pragma once

// Unsubscribe & Block as the engine carries it out: the selection read and planned on the actions
// queue, the question to the user on the main thread when the plan asks, the steps in Mail on the
// actions queue again, and the one completion of its ticket. Main thread only, but for its worker.

#include "engine/mailengine/UnsubscribeBlockWork.hpp"
#include "engine/mailengine/Workers.hpp"
#include "platform/ax/AXValue.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace kestrova {

struct CommandCompletion;
struct CommandTicket;

namespace platform {
class Clock;
class SerialQueue;
class Workspace;
} // namespace platform

class UnsubscribeBlockRun {
public:
    struct Context {
        platform::Clock& clock;
        platform::Workspace& workspace;
        std::shared_ptr<platform::SerialQueue> actionQueue;
        /// Work that comes back to the main queue runs only while its owner lives.
        std::weak_ptr<const void> owner;
        /// An application frame in screen coordinates with the origin at the bottom left.
        std::function<std::optional<platform::AXRect>(const std::optional<platform::AXRect>&)> screenFrame;
        /// Asks the user; false when there is no one to ask.
        std::function<bool(const UnsubscribeBlock::Confirmation& confirmation,
                           std::function<void(bool)> answered)>
            confirm;
        std::function<void(const CommandTicket& ticket, const CommandCompletion& completion)> complete;
    };

    explicit UnsubscribeBlockRun(Context context);

    /// The route's worker, on the actions queue; each run gets new work from `makeWork`.
    Workers::Worker worker(UnsubscribeBlockWorkMaker makeWork);

private:
    using Answer = std::variant<UnsubscribeBlockWork::Reading, ActionFailure>;

    void read(const CommandRun& run, const std::shared_ptr<UnsubscribeBlockWork>& work,
              const std::optional<platform::AXRect>& frame, const Answer& answer);
    void perform(const CommandRun& run, const std::shared_ptr<UnsubscribeBlockWork>& work,
                 const std::optional<platform::AXRect>& frame,
                 const std::vector<UnsubscribeBlock::SenderGroup>& groups);
    void finish(const CommandRun& run, const std::optional<platform::AXRect>& frame,
                const ActionResult& result);

    Context context_;
};

} // namespace kestrova
