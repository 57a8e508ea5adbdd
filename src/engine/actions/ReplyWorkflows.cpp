/*
 * Answers each reply workflow with a fixed result: sending and archiving fails as handled by the
 * app, no original is reported, and no window answers a message.
 */
#include "engine/actions/ReplyWorkflows.hpp"

namespace kestrova {

ActionResult UnbuiltReplyWorkflows::sendAndArchive(MailPort&, const std::function<bool()>&) {
    return ActionResult::fails(FailureReason::handledByApp);
}

std::optional<TiedOriginal> UnbuiltReplyWorkflows::selectedOriginal(std::int32_t) {
    return std::nullopt;
}

bool UnbuiltReplyWorkflows::windowAnswers(const std::optional<std::string>&, const MessageRowFacts&,
                                          const SubjectPrefixes&) {
    return false;
}

} // namespace kestrova
