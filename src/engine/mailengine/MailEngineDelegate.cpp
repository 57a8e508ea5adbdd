/*
 * Answers the two optional requests at once, with nothing copied and a refusal, so an application
 * overriding neither still calls each completion.
 */
#include "engine/mailengine/MailEngineDelegate.hpp"

namespace kestrova {

void MailEngineDelegate::engineCopyMessageLink(
    MailEngine&, std::function<void(std::optional<MessageLinkCopy>)> completion) {
    completion(std::nullopt);
}

void MailEngineDelegate::engineConfirm(MailEngine&, const UnsubscribeBlock::Confirmation&,
                                       std::function<void(bool)> completion) {
    completion(false);
}

} // namespace kestrova
