/*
 * Maps each Mail text to its table and key, looks the texts up for a language and decides whether
 * a title shows one of them. A compile-time list feeds one lasting key table, from which both
 * single lookups and the per-table key sets are answered. The loaded tables are decoded from JSON,
 * `strings` then extracts one language plus the differing wordings of other candidates, and the
 * resulting object does the matching on normalised titles. Missing tables, languages and keys give
 * no text, and a text that is absent or empty once normalised never matches.
 */
#include "core/mail/MailStrings.hpp"

#include "core/mail/MailTitle.hpp"
#include "core/support/JsonFields.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kestrova {

namespace {

// Holds views instead of owning strings so that the list can be a compile-time constant; keyTable
// makes the owning copies.
struct KeyEntry {
    MailString string;
    std::string_view table;
    std::string_view key;
};

// The keys are Mail's own, misspellings, trailing spaces and the no-break space of "Mailing List"
// included.
constexpr std::array<KeyEntry, caseCount<MailString>()> keyEntries{{
    {MailString::archive, "MainMenu", "1100456.title"},
    {MailString::markRead, "Localizable", "MarkReadMenuItem"},
    {MailString::markUnread, "Localizable", "MarkUnreadMenuItem"},
    {MailString::mute, "Localizable", "MuteMenuItem"},
    {MailString::unmute, "Localizable", "UnmuteMenuItem"},
    {MailString::muteNibTitle, "MainMenu", "gCz-Dh-3Ll.title"},
    {MailString::send, "Localizable", "SendMenuItem"},
    {MailString::schedule, "DatePickerViewController", "uFH-sL-Cmy.title"},
    {MailString::allInboxes, "MailFramework", "InboxSpecialMailboxName"},
    {MailString::flagged, "MailFramework", "FlagsSpecialMailboxName"},
    {MailString::allSent, "MailFramework", "SentMessagesSpecialMailboxName"},
    {MailString::allDrafts, "MailFramework", "DraftsSpecialMailboxName"},
    {MailString::remindMe, "Localizable", "Remind Me"},
    {MailString::archiveMailbox, "MailFramework", "ArchiveMailboxName"},
    {MailString::favoritesSection, "Localizable", "FavoritesSectionTitle"},
    {MailString::smartMailboxesSection, "Localizable", "SmartMailboxesSectionTitlte"},
    {MailString::inbox, "MailFramework", "InboxMailboxName"},
    {MailString::replyPrefix, "EmailCore", "Re: "},
    {MailString::forwardPrefix, "EmailCore", "Fwd: "},
    {MailString::blockSenderNibTitle, "MessageViewerContextMenu", "Ma2-b7-qGt.title"},
    {MailString::blockSender, "Localizable", "Block Sender"},
    {MailString::unblockSender, "Localizable", "Unblock Sender"},
    {MailString::unsubscribeAlertTitle, "Email", "Unsubscribe from Mailing\u00A0List?"},
    {MailString::unsubscribeICloudAlertTitle, "EmailBocceBall", "Unsubscribe?"},
    {MailString::unsubscribeButton, "Email", "Unsubscribe"},
}};

// Checks that each entry sits at the index of its enum value. An omitted entry is caught as well:
// the end of the array is then filled with zero values, whose case `archive` (0) differs from any
// later index.
constexpr bool entriesFollowDeclarationOrder() {
    for (std::size_t index = 0; index < keyEntries.size(); ++index) {
        if (static_cast<std::size_t>(keyEntries[index].string) != index) {
            return false;
        }
    }
    return true;
}
static_assert(entriesFollowDeclarationOrder(), "one key per case, in declaration order");

// Built once on first use and kept for the rest of the program, so the references handed out by
// key stay valid.
const std::array<MailStringKey, caseCount<MailString>()>& keyTable() {
    static const auto keys = [] {
        std::array<MailStringKey, caseCount<MailString>()> table;
        for (const KeyEntry& entry : keyEntries) {
            table[static_cast<std::size_t>(entry.string)] = {std::string(entry.table),
                                                             std::string(entry.key)};
        }
        return table;
    }();
    return keys;
}

bool hasUsableText(const std::optional<std::string>& text) {
    return text && !MailTitle::normalize(*text).empty();
}

// An object of strings (key → text).
bool readStringMaps(const nlohmann::json& json, MailStringTables::Texts& out) {
    // On failure `out` may already hold some entries, so callers must discard it when this returns
    // false.
    if (!json.is_object()) {
        return false;
    }
    for (const auto& [name, text] : json.items()) {
        if (!text.is_string()) {
            return false;
        }
        out.emplace(name, text.get<std::string>());
    }
    return true;
}

// An object of objects, down to the objects of strings (table → language → key → text).
template <typename Map> bool readStringMaps(const nlohmann::json& json, Map& out) {
    if (!json.is_object()) {
        return false;
    }
    for (const auto& [name, inner] : json.items()) {
        typename Map::mapped_type value;
        // The recursion ends by overload choice: inside a table the inner type is `Texts`, for
        // which the non-template overload above is preferred. That overload must stay declared
        // before this one to be found here.
        if (!readStringMaps(inner, value)) {
            return false;
        }
        out.emplace(name, std::move(value));
    }
    return true;
}

} // namespace

// Regroups the key table by table name; for "MainMenu" the set holds "1100456.title" and
// "gCz-Dh-3Ll.title". A key shared by two cases would be listed once.
const std::map<std::string, std::set<std::string>>& MailStringKey::all() {
    static const std::map<std::string, std::set<std::string>> keysByTable = [] {
        std::map<std::string, std::set<std::string>> byTable;
        for (const MailStringKey& entry : keyTable()) {
            byTable[entry.table].insert(entry.key);
        }
        return byTable;
    }();
    return keysByTable;
}

const MailStringKey& key(MailString string) {
    return keyTable()[static_cast<std::size_t>(string)];
}

bool isSubjectPrefix(MailString string) {
    return string == MailString::replyPrefix || string == MailString::forwardPrefix;
}

bool isVariantTolerant(MailString string) {
    // There is no default branch, so compilers that check enum switches can report a case added
    // without a decision here.
    switch (string) {
    case MailString::blockSenderNibTitle:
    case MailString::blockSender:
    case MailString::unblockSender:
    case MailString::unsubscribeAlertTitle:
    case MailString::unsubscribeICloudAlertTitle:
    case MailString::unsubscribeButton:
        return true;
    case MailString::archive:
    case MailString::markRead:
    case MailString::markUnread:
    case MailString::mute:
    case MailString::unmute:
    case MailString::muteNibTitle:
    case MailString::send:
    case MailString::schedule:
    case MailString::allInboxes:
    case MailString::flagged:
    case MailString::allSent:
    case MailString::allDrafts:
    case MailString::remindMe:
    case MailString::archiveMailbox:
    case MailString::favoritesSection:
    case MailString::smartMailboxesSection:
    case MailString::inbox:
    case MailString::replyPrefix:
    case MailString::forwardPrefix:
        break;
    }
    return false;
}

// Of the 25 cases, 2 are prefixes and 6 are variant-tolerant, which leaves 17 that count.
bool tellsLanguageApart(MailString string) {
    return !isSubjectPrefix(string) && !isVariantTolerant(string);
}

std::optional<std::string> MailStrings::operator[](MailString string) const {
    // The lookup uses find because the map's own subscript would insert an entry and cannot be
    // used on a const map.
    const auto found = values.find(string);
    return found == values.end() ? std::nullopt : std::optional<std::string>(found->second);
}

bool MailStrings::matches(std::optional<std::string_view> title, MailString string) const {
    const auto value = values.find(string);
    if (!title || value == values.end()) {
        return false;
    }
    const std::string shown = MailTitle::normalize(*title);
    const auto sameAsShown = [&shown](std::string_view candidate) {
        const std::string normalized = MailTitle::normalize(candidate);
        // The emptiness test keeps a blank title from matching a blank text, since both would
        // normalise to the same empty string.
        return !normalized.empty() && normalized == shown;
    };
    if (sameAsShown(value->second)) {
        return true;
    }
    const auto others = alternatives.find(string);
    return others != alternatives.end() && std::ranges::any_of(others->second, sameAsShown);
}

bool MailStrings::matchesAny(std::optional<std::string_view> title,
                             const std::vector<MailString>& strings) const {
    // Stops at the first match; an empty list or an absent title gives false.
    return std::ranges::any_of(strings, [&](MailString string) { return matches(title, string); });
}

std::vector<MailString> MailStrings::missing(const std::vector<MailString>& strings) const {
    std::vector<MailString> result;
    std::ranges::copy_if(strings, std::back_inserter(result),
                         [this](MailString string) { return !hasUsableText((*this)[string]); });
    return result;
}

// Follows table, then language, then key, and the first gap gives nothing. The language is
// compared exactly, with no fallback: texts stored only under "en" are not found for "en_GB".
std::optional<std::string> MailStringTables::value(MailString string, std::string_view language) const {
    const MailStringKey& where = key(string);
    const auto table = tables.find(where.table);
    if (table == tables.end()) {
        return std::nullopt;
    }
    const auto texts = table->second.find(std::string(language));
    if (texts == table->second.end()) {
        return std::nullopt;
    }
    const auto text = texts->second.find(where.key);
    return text == texts->second.end() ? std::nullopt : std::optional<std::string>(text->second);
}

// A language counts as soon as one table lists it, even if its map of texts is empty.
std::set<std::string> MailStringTables::languages() const {
    std::set<std::string> all;
    for (const auto& [name, table] : tables) {
        for (const auto& [language, texts] : table) {
            all.insert(language);
        }
    }
    return all;
}

MailStrings MailStringTables::strings(std::string_view language,
                                      const std::vector<std::string>& alongside) const {
    MailStrings result{std::string(language), {}, {}};
    for (const MailString string : allCases<MailString>()) {
        if (auto text = value(string, language)) {
            result.values.emplace(string, std::move(*text));
        }
    }
    // Runs after the first pass because it compares with the finished values. If the language has
    // "Block" and the others have "Block", "Stop" and "Stop", the alternatives are just "Stop".
    for (const MailString string : allCases<MailString>()) {
        if (!isVariantTolerant(string)) {
            continue;
        }
        const std::optional<std::string> own = result[string];
        std::vector<std::string> others;
        for (const std::string& other : alongside) {
            auto text = value(string, other);
            // Texts are compared as stored, without normalisation. When the language has no text
            // of its own, any text differs from it, so alternatives are still recorded, though
            // matches ignores them without a value.
            if (text && text != own && std::ranges::find(others, *text) == others.end()) {
                others.push_back(std::move(*text));
            }
        }
        if (!others.empty()) {
            result.alternatives.emplace(string, std::move(others));
        }
    }
    return result;
}

nlohmann::json MailStringTables::toJson() const {
    nlohmann::json json = nlohmann::json::object();
    JsonFields::writeOptional(json, "source", source);
    JsonFields::writeOptional(json, "macOS", macOS);
    JsonFields::writeOptional(json, "mailVersion", mailVersion);
    // Nested maps become nested objects, the shape that readStringMaps takes apart again.
    json["tables"] = tables;
    return json;
}

std::optional<MailStringTables> MailStringTables::fromJson(const nlohmann::json& json) noexcept {
    try {
        MailStringTables result;
        if (!json.is_object() || !JsonFields::readOptional(json, "source", result.source) ||
            !JsonFields::readOptional(json, "macOS", result.macOS) ||
            !JsonFields::readOptional(json, "mailVersion", result.mailVersion)) {
            return std::nullopt;
        }
        const auto tables = json.find("tables");
        // An empty object passes and gives no tables, while null is refused. The result is filled
        // in place and dropped on failure, so a half-read set of tables is not returned.
        if (tables == json.end() || !readStringMaps(*tables, result.tables)) {
            return std::nullopt;
        }
        return result;
    } catch (const std::exception&) {
        // Only allocation can fail past the type checks above; the seam still answers nothing.
        return std::nullopt;
    }
}

} // namespace kestrova

std::size_t
std::hash<kestrova::MailStringKey>::operator()(const kestrova::MailStringKey& key) const noexcept {
    // Combines the two fields that equality compares, so equal keys hash alike; the factor makes
    // the order of table and key matter.
    const std::hash<std::string_view> hashText;
    return hashText(key.table) * 31 + hashText(key.key);
}
