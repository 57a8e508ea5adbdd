#pragma once

// The small steps the workers share to end a Command: the main thread reached from any queue,
// the outcome of a result, and the ending that leaves no trace.

#include "engine/actions/ActionResult.hpp"
#include "engine/mailengine/CommandCompletion.hpp"
#include "engine/mailengine/CommandRun.hpp"
#include "platform/dispatch/MainQueue.hpp"

#include <functional>
#include <optional>
#include <utility>

namespace kestrova::CommandEnding {

/// Runs `work` on the main thread: at once when called there, else on the main queue's next turn.
inline void onMain(platform::MainQueue& main, std::function<void()> work) {
    if (main.isMainThread()) {
        work();
    } else {
        main.async(std::move(work));
    }
}

/// The outcome of `run` with `result`, made at `time` (seconds since 1970), without toast facts.
inline CommandOutcome outcome(double time, const CommandRun& run, const ActionResult& result,
                              std::optional<platform::AXRect> frame) {
    return {.time = time,
            .key = run.key,
            .command = run.command,
            .context = run.context,
            .succeeded = result.succeeded,
            .failure = result.failure,
            .mailWindowFrame = std::move(frame),
            .success = result.success};
}

/// Ends a Command the user or the application called off: no toast, no log line.
inline CommandCompletion unreported() {
    return {.settle = CommandCompletion::Settle::clear()};
}

} // namespace kestrova::CommandEnding
