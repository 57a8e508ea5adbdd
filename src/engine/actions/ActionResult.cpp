/*
 * Builds the results that actions hand back, either a success or a failure with its reason. The
 * two fixed results are shared constants returned by reference, while the others are built afresh
 * from their arguments. Fields not named in an initializer keep their defaults.
 */
#include "engine/actions/ActionResult.hpp"

#include <utility>

namespace kestrova {

// Built once on first use and constant, so a caller who wants to add details must copy it.
const ActionResult& ActionResult::ok() {
    static const ActionResult result{.succeeded = true};
    return result;
}

const ActionResult& ActionResult::notResponding() {
    static const ActionResult result{.failure = CommandFailure{.reason = FailureReason::mailNotResponding,
                                                               .toast = FailureToast::mailDidNotRespond()}};
    return result;
}

// Carries the reason alone; the longer overload adds the menu identifier, the partial flag and the
// toast.
ActionResult ActionResult::fails(FailureReason reason) {
    return {.failure = CommandFailure{.reason = reason}};
}

ActionResult ActionResult::fails(FailureReason reason, std::optional<std::string> menuIdentifier,
                                 bool partial, std::optional<FailureToast> toast) {
    return {.failure = CommandFailure{.reason = reason,
                                      .menuIdentifier = std::move(menuIdentifier),
                                      .partial = partial,
                                      .toast = std::move(toast)}};
}

ActionResult ActionResult::succeeds(CommandSuccess success, std::optional<int> undoSteps) {
    return {.succeeded = true, .success = std::move(success), .undoSteps = undoSteps};
}

} // namespace kestrova
