#include "engine/mailengine/MailEngine.hpp"

namespace kestrova {

void MailEngine::endPicker(const PickerSession& session, const std::optional<PickResult>& result) {
    if (!pickerSession_ || !(pickerSession_->ticket == session.ticket)) {
        return;
    }
    // Cleared before the ticket completes, so every later result finds no session; `session`
    // may be the stored one, hence the copy.
    const PickerSession ended = std::move(*pickerSession_);
    pickerSession_.reset();
    std::optional<CommandOutcome> outcome;
    if (result) {
        outcome = CommandOutcome{
            ports_.clock.wallDate(), ended.key,   ended.command,   ended.context, result->succeeded,
            result->failure,         ended.frame, result->success, result->facts};
    }
    complete(ended.ticket, CommandCompletion{result && result->succeeded, std::move(outcome), std::nullopt,
                                             CommandCompletion::Settle::clear()});
}

} // namespace kestrova
