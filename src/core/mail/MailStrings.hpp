#pragma once

// Mail's own texts that Kestrova must recognise, named by where Mail keeps them (a table and a
// key in Mail's localisation files), their loaded values in every language Mail ships, and the
// texts of the one language Mail runs in.

#include "core/support/RawValues.hpp"

#include <array>
#include <cstddef>
#include <functional>
#include <map>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// A text of Mail's that some decision rests on.
enum class MailString {
    archive,
    markRead,
    markUnread,
    mute,
    unmute,
    muteNibTitle,
    send,
    schedule,
    allInboxes,
    flagged,
    allSent,
    allDrafts,
    remindMe,
    archiveMailbox,
    favoritesSection,
    smartMailboxesSection,
    inbox,
    replyPrefix,
    forwardPrefix,
    blockSenderNibTitle,
    blockSender,
    unblockSender,
    unsubscribeAlertTitle,
    unsubscribeICloudAlertTitle,
    unsubscribeButton,
};

template <> struct RawValues<MailString> {
    static constexpr std::array table{
        RawValue{MailString::archive, "archive"},
        RawValue{MailString::markRead, "markRead"},
        RawValue{MailString::markUnread, "markUnread"},
        RawValue{MailString::mute, "mute"},
        RawValue{MailString::unmute, "unmute"},
        RawValue{MailString::muteNibTitle, "muteNibTitle"},
        RawValue{MailString::send, "send"},
        RawValue{MailString::schedule, "schedule"},
        RawValue{MailString::allInboxes, "allInboxes"},
        RawValue{MailString::flagged, "flagged"},
        RawValue{MailString::allSent, "allSent"},
        RawValue{MailString::allDrafts, "allDrafts"},
        RawValue{MailString::remindMe, "remindMe"},
        RawValue{MailString::archiveMailbox, "archiveMailbox"},
        RawValue{MailString::favoritesSection, "favoritesSection"},
        RawValue{MailString::smartMailboxesSection, "smartMailboxesSection"},
        RawValue{MailString::inbox, "inbox"},
        RawValue{MailString::replyPrefix, "replyPrefix"},
        RawValue{MailString::forwardPrefix, "forwardPrefix"},
        RawValue{MailString::blockSenderNibTitle, "blockSenderNibTitle"},
        RawValue{MailString::blockSender, "blockSender"},
        RawValue{MailString::unblockSender, "unblockSender"},
        RawValue{MailString::unsubscribeAlertTitle, "unsubscribeAlertTitle"},
        RawValue{MailString::unsubscribeICloudAlertTitle, "unsubscribeICloudAlertTitle"},
        RawValue{MailString::unsubscribeButton, "unsubscribeButton"},
    };
};

/// Where Mail keeps one text: a localisation table and a key inside it.
struct MailStringKey {
    std::string table;
    std::string key;

    /// Every table with the keys needed from it: what the loader reads from Mail's files.
    static const std::map<std::string, std::set<std::string>>& all();

    bool operator==(const MailStringKey&) const = default;
};

/// The table and key of `string`, exactly as Mail spells them.
const MailStringKey& key(MailString string);
/// The reply and forward subject prefixes.
bool isSubjectPrefix(MailString string);
/// Texts whose wording may differ between otherwise equal languages: the other candidates'
/// texts are kept as alternatives, and they never tell two languages apart.
bool isVariantTolerant(MailString string);
/// Neither a subject prefix nor variant-tolerant: only these decide whether languages differ.
bool tellsLanguageApart(MailString string);

/// Mail's texts in one language.
struct MailStrings {
    /// The language the texts are in.
    std::string language;
    /// The text of each case the tables hold in that language.
    std::map<MailString, std::string> values;
    /// Variant-tolerant cases only: the differing texts of the other candidate languages, in
    /// their order, without repeats.
    std::map<MailString, std::vector<std::string>> alternatives;

    std::optional<std::string> operator[](MailString string) const;

    /// Whether the live title shows `string`'s text or one of its alternatives, both normalised
    /// as Mail's titles; alternatives alone (without a text) never match.
    bool matches(std::optional<std::string_view> title, MailString string) const;
    bool matchesAny(std::optional<std::string_view> title, const std::vector<MailString>& strings) const;
    /// The cases without a usable text (none, or empty once normalised), in the given order.
    std::vector<MailString> missing(const std::vector<MailString>& strings) const;

    bool operator==(const MailStrings&) const = default;
};

/// The loaded values of the needed keys, per table and per language.
struct MailStringTables {
    /// Key → text.
    using Texts = std::map<std::string, std::string>;
    /// Language → texts.
    using Table = std::map<std::string, Texts>;

    std::optional<std::string> source;
    std::optional<std::string> macOS;
    std::optional<std::string> mailVersion;
    /// Table name → language → key → text.
    std::map<std::string, Table> tables;

    std::optional<std::string> value(MailString string, std::string_view language) const;
    /// Every language that occurs in any table.
    std::set<std::string> languages() const;
    /// The texts in `language`, with alternatives of the variant-tolerant cases taken from the
    /// languages of `alongside`, in that order.
    MailStrings strings(std::string_view language, const std::vector<std::string>& alongside = {}) const;

    /// The keyed form: "source", "macOS" and "mailVersion" only when present, "tables" always.
    nlohmann::json toJson() const;
    /// Nothing when "tables" is missing or any value has the wrong type; never throws.
    static std::optional<MailStringTables> fromJson(const nlohmann::json& json) noexcept;

    bool operator==(const MailStringTables&) const = default;
};

} // namespace kestrova

template <> struct std::hash<kestrova::MailStringKey> {
    std::size_t operator()(const kestrova::MailStringKey& key) const noexcept;
};
