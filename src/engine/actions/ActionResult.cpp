#include "engine/actions/ActionResult.hpp"

#include <utility>

namespace kestrova {

const ActionResult& ActionResult::ok() {
    static const ActionResult result{true, std::nullopt, CommandSuccess::done(), std::nullopt};
    return result;
}

const ActionResult& ActionResult::notResponding() {
    static const ActionResult result{false,
                                     CommandFailure{FailureReason::mailNotResponding, std::nullopt, false,
                                                    FailureToast::mailDidNotRespond()},
                                     CommandSuccess::done(), std::nullopt};
    return result;
}

ActionResult ActionResult::fails(FailureReason reason) {
    return {false, CommandFailure{reason}, CommandSuccess::done(), std::nullopt};
}

ActionResult ActionResult::fails(FailureReason reason, std::optional<std::string> menuIdentifier,
                                 bool partial, std::optional<FailureToast> toast) {
    return {false, CommandFailure{reason, std::move(menuIdentifier), partial, std::move(toast)},
            CommandSuccess::done(), std::nullopt};
}

ActionResult ActionResult::succeeds(CommandSuccess success, std::optional<int> undoSteps) {
    return {true, std::nullopt, std::move(success), undoSteps};
}

} // namespace kestrova
