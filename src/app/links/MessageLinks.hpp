#pragma once

// The application's side of message links: a link the system hands over opens its message in
// Mail, and Copy Message Link reads Mail's selection off the main thread and puts the links on the
// pasteboard. Main thread only, but for the selection read on the queue of its own.

#include "app/feedback/FeedbackCenter.hpp"
#include "app/ports/Pasteboard.hpp"
#include "app/ports/URLOpener.hpp"
#include "core/links/MessageLinkCopy.hpp"
#include "engine/mail/MessageIDSource.hpp"
#include "platform/dispatch/Dispatch.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class MessageLinks final : public std::enable_shared_from_this<MessageLinks> {
    struct Passkey {};

public:
    static constexpr std::string_view queueLabel = "Kestrova.messageLinks";
    /// The application's own URL scheme.
    static constexpr std::string_view scheme = "kestrova";

    /// Called on the main thread with the copy; nothing when another copy was under way.
    using CopyCompletion = std::function<void(std::optional<MessageLinkCopy>)>;

    /// What the links reach the system through; the references must outlive the instance.
    struct Ports {
        std::shared_ptr<MessageIDSource> source;
        platform::Dispatch& dispatch;
        Pasteboard& pasteboard;
        URLOpener& opener;
    };

    static std::shared_ptr<MessageLinks> make(Ports ports, std::shared_ptr<FeedbackCenter> feedback);
    MessageLinks(Passkey, Ports ports, std::shared_ptr<FeedbackCenter> feedback);
    MessageLinks(const MessageLinks&) = delete;
    MessageLinks& operator=(const MessageLinks&) = delete;

    /// Whether `url` is of the application's own scheme, in any letter case.
    static bool isOwnURL(std::string_view url);
    /// Whether a URL is of the application's own scheme and message host, in any letter case.
    /// A URL holding a control character or a space is no URL at all.
    static bool isMessageLinkURL(std::string_view url);

    /// Opens the messages the links among `urls` name, in order; other URLs are ignored.
    void handle(const std::vector<std::string>& urls);
    /// Starts one copy. While one is under way, a second is refused at once, never queued.
    /// Without a completion the copy's toast reports the result.
    void copyLinks(CopyCompletion completion);

    bool isReading() const { return isReading_; }

private:
    void openMessage(const std::string& link);
    void finishCopy(const MessageLinkCopy& copy, const CopyCompletion& completion);
    /// Over the main screen, in place of whatever shows.
    void showToast(Toast toast);
    static Toast failureToast(std::string_view text);

    std::shared_ptr<MessageIDSource> source_;
    Pasteboard& pasteboard_;
    URLOpener& opener_;
    std::shared_ptr<FeedbackCenter> feedback_;
    std::shared_ptr<platform::MainQueue> mainQueue_;
    std::shared_ptr<platform::SerialQueue> queue_;
    bool isReading_ = false;
};

} // namespace kestrova
