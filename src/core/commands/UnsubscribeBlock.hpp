#pragma once

// The model of Unsubscribe & Block: how Mail's sender texts become senders, how the selection is
// grouped by sender, how Mail's items and alert are recognised, and the texts the Command shows.
// Sender texts come from strangers' mail: they stay data here and are never put into script or
// command text.

#include "core/mail/MailStrings.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova::UnsubscribeBlock {

inline constexpr std::string_view title = "Unsubscribe & Block";
/// Accessibility identifiers of Mail's context-menu items.
inline constexpr std::string_view unsubscribeItem = "Mail.contextMenu.unsubscribe";
inline constexpr std::string_view blockSenderItem = "Mail.contextMenu.blockSender";
inline constexpr std::string_view failedToast = "Can't unsubscribe and block";
/// The description of the Command's chord in the keymap pane.
inline constexpr std::string_view keymapDetail =
    "In a viewer window: unsubscribe from the selected messages’ senders, block them and archive "
    "their mail.";
inline constexpr std::string_view filteringNote =
    "Mail hides a blocked sender’s new mail only with blocked mail filtering on: in Mail ▸ Settings ▸ "
    "Junk Mail ▸ Blocked, turn on Enable blocked mail filtering and choose Move it to the Trash.";
/// Most distinct senders one run handles.
inline constexpr int senderCap = 10;
/// Most message-list rows scanned for the senders' rows, and the time allowed for it in seconds.
inline constexpr int rowScanCap = 500;
inline constexpr double rowScanBudget = 4.0;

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

/// One selected message as Mail's script reported it.
struct SelectedMessage {
    /// The 1-based position in the script's list of selected messages.
    int index = 0;
    /// Mail's raw sender text, typically a display name and the address in angle brackets.
    std::string sender;

    bool operator==(const SelectedMessage&) const = default;
};

/// One distinct sender of the selection.
struct SenderGroup {
    Sender sender;
    /// The index of the first selected message from this sender.
    int firstIndex = 0;

    bool operator==(const SenderGroup&) const = default;
};

/// The question asked before acting; the application adds a "Cancel" button itself.
struct Confirmation {
    std::string title;
    std::string message;
    /// The title of the button that goes ahead.
    std::string confirm;

    bool operator==(const Confirmation&) const = default;
};

/// What Mail's Block Sender context-menu item offers right now.
enum class BlockItem {
    block,
    /// The sender is already blocked.
    unblock,
    unknown,
};

enum class [[nodiscard]] UnsubscribeOutcome{
    unsubscribed,
    /// Mail offers no unsubscribe for this sender.
    noLink,
    failed,
};

enum class [[nodiscard]] BlockOutcome{
    /// Blocked now, or already blocked.
    blocked,
    failed,
};

/// What happened to one sender.
struct [[nodiscard]] SenderResult {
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

    /// Something was archived, unsubscribed or blocked; a missing unsubscribe link alone is not.
    bool didAnything() const;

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

/// The sender of a sender text such as "Ann <ann@example.com>"; nothing when it holds no
/// acceptable address.
std::optional<Sender> parse(std::string_view text);
/// One at sign between two non-empty parts, and no white space, "<", ">" or double quote.
bool isAddress(std::string_view text);

/// The distinct senders of the selection in the order of their first messages, without the
/// user's own addresses and without texts that do not parse.
std::vector<SenderGroup> senders(const std::vector<SelectedMessage>& messages,
                                 const std::vector<std::string>& own);
/// Whether a message-list row's sender label names this sender, by name first, then address.
bool rowNames(const std::optional<std::string>& label, const Sender& sender);
/// Whether every sender of the selection is one of the wanted addresses; false for no senders.
bool selectionIsOnly(const std::vector<std::string>& senderTexts, const std::set<std::string>& addresses);

/// The question about one sender; `written` absent: whether the user wrote to them is unknown.
Confirmation oneQuestion(const Sender& sender, std::optional<bool> written);
/// The question about several senders, naming those the user has written to.
Confirmation severalQuestion(int count, const std::vector<Sender>& written);
/// "Ann", "Ann and Bob", "Ann, Bob and 1 other", "Ann, Bob and 3 others".
std::string names(const std::vector<Sender>& senders);

/// What Mail's Block Sender item offers, from its live title; unknown without Mail's strings.
BlockItem blockItem(const std::optional<std::string>& title, const std::optional<MailStrings>& strings);
/// Whether a dialog with these texts is Mail's unsubscribe alert.
bool isUnsubscribeAlert(const std::vector<std::string>& texts, const MailStrings& strings);
/// The index of the dialog's unsubscribe button, only when exactly one title matches.
std::optional<std::size_t> unsubscribeButton(const std::vector<std::optional<std::string>>& titles,
                                             const MailStrings& strings);

/// "a", "a and b", "a, b and c"; empty for no items.
std::string list(const std::vector<std::string>& items);

/// The failure toast's text.
std::string text(const Failure& failure);

/// The result text of a run: the one-sender text when the report has exactly one result, else the
/// several-senders text. When archiving failed the archived count shows as 0 and
/// " · couldn't archive" follows.
std::string toast(const Report& report, bool archiveFailed);
std::string oneToast(const SenderResult& result, int archived);
std::string severalToast(const std::vector<SenderResult>& results, int archived);

} // namespace kestrova::UnsubscribeBlock

template <> struct std::hash<kestrova::UnsubscribeBlock::Sender> {
    std::size_t operator()(const kestrova::UnsubscribeBlock::Sender& sender) const noexcept {
        return std::hash<std::string>{}(sender.address) * 31 +
               std::hash<std::optional<std::string>>{}(sender.name);
    }
};
