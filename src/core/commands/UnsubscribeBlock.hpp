#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova::UnsubscribeBlock {

/// Most distinct senders one run handles.
inline constexpr int senderCap = 10;

/// One sender of the selected messages.
struct Sender {
    /// Always lowercase.
    std::string address{};
    /// The display name as Mail wrote it; absent when Mail gave none.
    std::optional<std::string> name{};

    Sender(std::string_view address, std::optional<std::string> name);

    /// The name when there is one, else the address.
    const std::string& displayName() const { return name ? *name : address; }

    bool operator==(const Sender&) const = default;
};

enum class UnsubscribeOutcome {
    unsubscribed,
    /// Mail offers no unsubscribe for this sender.
    noLink,
    failed,
};

enum class BlockOutcome {
    /// Blocked now, or already blocked.
    blocked,
    failed,
};

/// What happened to one sender.
struct SenderResult {
    Sender sender;
    UnsubscribeOutcome unsubscribe;
    BlockOutcome block;

    bool operator==(const SenderResult&) const = default;
};

/// The result of one Unsubscribe & Block.
struct Report {
    /// One per sender handled, in the order handled.
    std::vector<SenderResult> results{};
    /// How many messages were archived.
    int archived = 0;

    bool operator==(const Report&) const = default;
};

/// More distinct senders were selected than one run handles.
struct TooManySenders {
    int count = 0;
    bool operator==(const TooManySenders&) const = default;
};
/// The senders were handled but their mail was not archived.
struct NotArchived {
    Report report;
    bool operator==(const NotArchived&) const = default;
};
struct OnlyOwnMessages {
    bool operator==(const OnlyOwnMessages&) const = default;
};
/// Mail showed a dialog or sheet that the Command did not answer.
struct MailAsked {
    bool operator==(const MailAsked&) const = default;
};
struct NothingDone {
    bool operator==(const NothingDone&) const = default;
};

/// Why Unsubscribe & Block failed, as its failure toast tells it.
using Failure = std::variant<TooManySenders, NotArchived, OnlyOwnMessages, MailAsked, NothingDone>;

/// The failure toast's text.
std::string text(const Failure& failure);

/// The result text of a run: the one-sender text when the report has exactly one result, else the
/// several-senders text. When archiving failed the archived count shows as 0 and
/// " · couldn't archive" follows.
std::string toast(const Report& report, bool archiveFailed);
std::string oneToast(const SenderResult& result, int archived);
std::string severalToast(const std::vector<SenderResult>& results, int archived);

} // namespace kestrova::UnsubscribeBlock
