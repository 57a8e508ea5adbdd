/*
 * Carries message links both ways. Incoming URLs are filtered, turned into mail URLs and opened in
 * Mail; for a copy, the selection is read on a serial queue, and the result returns to the main
 * queue to be put on the pasteboard and reported. The flag for a copy under way is read and
 * changed on the main thread, so it needs no lock. Callbacks hold the instance weakly, and a
 * result that arrives after its end is dropped.
 */
#include "app/links/MessageLinks.hpp"

#include "core/links/MessageLink.hpp"
#include "core/support/Text.hpp"

#include <algorithm>

namespace kestrova {

namespace {

constexpr std::string_view messageHost = "message";

bool isControlOrSpace(char byte) {
    // Where char is signed, bytes from 0x80 up would be negative and pass for controls; unsigned,
    // the bytes of non-ASCII UTF-8 text are let through.
    const auto value = static_cast<unsigned char>(byte);
    return value <= 0x20 || value == 0x7F;
}

} // namespace

std::shared_ptr<MessageLinks> MessageLinks::make(Ports ports, std::shared_ptr<FeedbackCenter> feedback) {
    return std::make_shared<MessageLinks>(Passkey{}, std::move(ports), std::move(feedback));
}

MessageLinks::MessageLinks(Passkey, Ports ports, std::shared_ptr<FeedbackCenter> feedback)
    : source_(std::move(ports.source)), pasteboard_(ports.pasteboard), opener_(ports.opener),
      feedback_(std::move(feedback)), mainQueue_(ports.dispatch.mainQueue()),
      queue_(ports.dispatch.makeSerialQueue(std::string(queueLabel),
                                            platform::QualityOfService::userInitiated)) {}

bool MessageLinks::isOwnURL(std::string_view url) {
    const std::size_t colon = url.find(':');
    // Looks only at the part before the first colon, so "KESTROVA:x" counts here although
    // isMessageLinkURL refuses it for want of the slashes.
    return colon != std::string_view::npos && text::lowercased(url.substr(0, colon)) == scheme;
}

bool MessageLinks::isMessageLinkURL(std::string_view url) {
    if (std::ranges::any_of(url, isControlOrSpace) || !isOwnURL(url)) {
        return false;
    }
    const std::size_t colon = url.find(':');
    if (url.substr(colon + 1, 2) != "//") {
        return false;
    }
    const std::string_view authority = url.substr(colon + 3);
    // The host ends at the first of the three delimiters, or at the end without one: "Message/abc"
    // gives "message", while "message:80" keeps its port and does not match.
    return text::lowercased(authority.substr(0, authority.find_first_of("/?#"))) == messageHost;
}

void MessageLinks::handle(const std::vector<std::string>& urls) {
    for (const std::string& url : urls) {
        if (isMessageLinkURL(url)) {
            openMessage(url);
        }
    }
}

void MessageLinks::openMessage(const std::string& link) {
    const std::optional<std::string> mailURL = MessageLink::mailURLFromLink(link);
    // Mail is looked up only for a link that could be translated, so a location in `mail` implies
    // a value in `mailURL`, which the call to open relies on.
    const std::optional<std::string> mail =
        mailURL ? opener_.applicationLocation(std::string(AppleScriptMessageIDSource::mailBundleIdentifier))
                : std::nullopt;
    if (!mail) {
        showToast(failureToast(MessageLink::cantOpenLinkToast));
        return;
    }
    opener_.open({*mailURL}, *mail,
                 [weak = weak_from_this(), mainQueue = mainQueue_](std::optional<std::string> error) {
                     if (!error) {
                         return;
                     }
                     // The toast is shown from the main queue, whichever thread the opener answers
                     // on.
                     mainQueue->async([weak] {
                         if (const auto self = weak.lock()) {
                             self->showToast(failureToast(MessageLink::cantOpenMessageToast));
                         }
                     });
                 });
}

void MessageLinks::copyLinks(CopyCompletion completion) {
    if (isReading_) {
        if (completion) {
            completion(std::nullopt);
        }
        return;
    }
    isReading_ = true;
    // The source is captured by shared pointer so that the read can finish after the instance is
    // gone; the completion is then not called.
    queue_->async([weak = weak_from_this(), source = source_, mainQueue = mainQueue_,
                   completion = std::move(completion)]() mutable {
        MessageSelectionRead selection = source->readSelection();
        mainQueue->async([weak, selection = std::move(selection), completion = std::move(completion)] {
            if (const auto self = weak.lock()) {
                self->finishCopy(MessageLink::copy(selection.read, selection.selectedRowCount), completion);
            }
        });
    });
}

void MessageLinks::finishCopy(const MessageLinkCopy& copy, const CopyCompletion& completion) {
    // Cleared before the completion runs, so that the completion can itself start the next copy.
    isReading_ = false;
    if (const auto* links = copy.as<MessageLinkCopy::Copy>()) {
        pasteboard_.replaceWithPlainText(links->text);
    }
    if (completion) {
        completion(copy);
        return;
    }
    showToast(copy.toast());
}

void MessageLinks::showToast(Toast toast) {
    feedback_->showOnMainScreen(std::move(toast));
}

Toast MessageLinks::failureToast(std::string_view text) {
    return Toast{.text = std::string(text), .detail = std::nullopt, .undoHint = false, .isFailure = true};
}

} // namespace kestrova
