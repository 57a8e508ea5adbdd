#include "engine/actions/ActionResult.hpp"

namespace kestrova {

const ActionResult& ActionResult::ok() {
    static const ActionResult result{true, std::nullopt, CommandSuccess::done(), std::nullopt};
    return result;
}

const ActionResult& ActionResult::notResponding() {
    static const ActionResult result{
        false,
        CommandFailure{FailureReason::mailNotResponding, std::nullopt, false, FailureToast::mailDidNotRespond()},
        CommandSuccess::done(), std::nullopt};
    return result;
}

ActionResult ActionResult::fails(FailureReason reason) {
    return {false, CommandFailure{reason}, CommandSuccess::done(), std::nullopt};
}

} // namespace kestrova
