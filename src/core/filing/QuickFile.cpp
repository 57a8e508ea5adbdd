/*
 * Converts a filing shortcut to and from its stored property list and builds the texts that
 * describe it. Reading is strict: the field helpers return nothing for a malformed value, and
 * fromPropertyList then refuses the whole shortcut, with the read mark as the one lenient field.
 * The names shown come from the collapsed mailbox path, while the stored form keeps the full one.
 * Both title and summary append the words from details, and summary relies on their order.
 */
#include "core/filing/QuickFile.hpp"

#include "core/mail/MailMenuIdentifier.hpp"
#include "core/mail/MailboxList.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <utility>

namespace kestrova {
namespace {

namespace FieldName {
// Writing and reading share these keys, so changing one leaves values already stored under the old
// key unfound.
constexpr const char* id = "id";
constexpr const char* mailbox = "mailbox";
constexpr const char* mode = "mode";
constexpr const char* read = "read";
constexpr const char* key = "key";
constexpr const char* created = "created";
constexpr const char* at = "at";
constexpr const char* by = "by";
constexpr const char* flag = "flag";
} // namespace FieldName

// Null stands for both a missing field and one that holds no string, so callers check before
// dereferencing.
const std::string* stringField(const PropertyList& list, const char* key) {
    const PropertyList* value = list.find(key);
    return value ? value->string() : nullptr;
}

std::optional<double> finiteField(const PropertyList& list, const char* key) {
    const PropertyList* value = list.find(key);
    return value ? value->finiteNumber() : std::nullopt;
}

// Every title must be a string with something besides spaces and tabs; titles keep their blanks.
std::optional<std::vector<std::string>> mailboxField(const PropertyList& list) {
    const PropertyList* value = list.find(FieldName::mailbox);
    const PropertyList::Array* titles = value ? value->array() : nullptr;
    if (!titles || titles->empty()) {
        return std::nullopt;
    }
    std::vector<std::string> mailbox;
    for (const PropertyList& title : *titles) {
        const std::string* text = title.string();
        // One bad title refuses the whole path, because skipping it would leave a path to a
        // different mailbox.
        if (!text || text::trimmingSpacesAndTabs(*text).empty()) {
            return std::nullopt;
        }
        mailbox.push_back(*text);
    }
    return mailbox;
}

// Absent means no flag; anything present must name a colour, or the shortcut is refused.
std::optional<std::optional<FlagColor>> flagField(const PropertyList& list) {
    const PropertyList* value = list.find(FieldName::flag);
    if (!value) {
        // The outer optional tells whether the field was acceptable, the inner one whether there
        // is a flag. The empty inner value is built explicitly because a plain std::nullopt here
        // would mean refusal.
        return std::optional<FlagColor>();
    }
    const std::string* text = value->string();
    const std::optional<FlagColor> color = text ? fromRawValue<FlagColor>(*text) : std::nullopt;
    if (!color) {
        return std::nullopt;
    }
    return color;
}

} // namespace

std::string_view title(QuickFileMode mode) {
    return mode == QuickFileMode::move ? "Move" : "Copy";
}

MailMenuItemSpec menuItem(QuickFileMode mode) {
    return MailMenuItemSpec(mode == QuickFileMode::move ? MailMenuIdentifier::moveTo
                                                        : MailMenuIdentifier::copyTo,
                            MailMenuIdentifier::messageMenu);
}

std::string QuickFile::shortTitle() const {
    const std::vector<std::string> path = MailboxList::collapse(mailbox);
    // Calling back() on an empty vector is undefined, so an empty path yields an empty name.
    return path.empty() ? std::string() : path.back();
}

std::string QuickFile::mailboxPath() const {
    return fmt::format("{}", fmt::join(MailboxList::collapse(mailbox), " › "));
}

std::vector<std::string> QuickFile::details() const {
    std::vector<std::string> result;
    // This word has to stay first, because summary drops the first entry in copy mode.
    if (mode == QuickFileMode::copy) {
        result.emplace_back("copy");
    }
    if (marksRead) {
        result.emplace_back("read");
    }
    if (flag) {
        result.push_back(text::lowercased(name(*flag)));
    }
    return result;
}

std::string QuickFile::title() const {
    std::vector<std::string> parts{"Quick Filing: " + shortTitle()};
    const std::vector<std::string> extra = details();
    parts.insert(parts.end(), extra.begin(), extra.end());
    return fmt::format("{}", fmt::join(parts, " · "));
}

std::string QuickFile::summary() const {
    // The namespace qualifier is needed: inside the class, the member title would hide the free
    // function.
    std::vector<std::string> parts{fmt::format("{} to {}", kestrova::title(mode), shortTitle())};
    const std::vector<std::string> extra = details();
    // The verb already says "Copy"; the details need not repeat it.
    const auto firstExtra = mode == QuickFileMode::copy ? extra.begin() + 1 : extra.begin();
    parts.insert(parts.end(), firstExtra, extra.end());
    return fmt::format("{}", fmt::join(parts, " · "));
}

PropertyList QuickFile::propertyList() const {
    PropertyList::Array titles(mailbox.begin(), mailbox.end());
    PropertyList::Dictionary fields{
        {FieldName::id, id},
        {FieldName::mailbox, std::move(titles)},
        {FieldName::mode, std::string(rawValue(mode))},
        {FieldName::read, marksRead},
        {FieldName::key, key.text()},
        {FieldName::created, created},
        {FieldName::at, stamp.at},
        {FieldName::by, stamp.by},
    };
    // Having no flag is stored as a missing key, which flagField reads back as no flag; text that
    // names no colour would make it refuse the shortcut.
    if (flag) {
        fields.emplace(FieldName::flag, std::string(rawValue(*flag)));
    }
    return fields;
}

std::optional<QuickFile> QuickFile::fromPropertyList(const PropertyList& value) {
    if (!value.dictionary()) {
        return std::nullopt;
    }
    const std::string* id = stringField(value, FieldName::id);
    const std::optional<std::vector<std::string>> mailbox = mailboxField(value);
    const std::string* modeText = stringField(value, FieldName::mode);
    const std::optional<QuickFileMode> mode =
        modeText ? fromRawValue<QuickFileMode>(*modeText) : std::nullopt;
    const std::string* keyText = stringField(value, FieldName::key);
    const std::optional<KeyBinding> key = keyText ? KeyBinding::fromText(*keyText) : std::nullopt;
    const std::optional<double> created = finiteField(value, FieldName::created);
    // The stamp is read from this same dictionary, since propertyList writes its two parts beside
    // the other fields rather than in a nested one.
    std::optional<SyncStamp> stamp = SyncStamp::fromPropertyList(value);
    const std::optional<std::optional<FlagColor>> flag = flagField(value);
    // Testing flag here looks at the outer optional only: a shortcut without a flag passes, one
    // with an unknown colour does not.
    if (!id || id->empty() || !mailbox || !mode || !key || !created || !stamp || !flag) {
        return std::nullopt;
    }
    // Unlike the fields above, a missing or non-boolean value is accepted here and counts as
    // false.
    const PropertyList* read = value.find(FieldName::read);
    return QuickFile{
        .id = *id,
        .mailbox = *mailbox,
        .mode = *mode,
        .marksRead = read && read->boolean().value_or(false),
        .flag = *flag,
        .key = *key,
        .created = *created,
        .stamp = std::move(*stamp),
    };
}

bool QuickFile::sameContent(const QuickFile& other) const {
    // Giving a copy of the other shortcut this stamp lets the defaulted comparison do the rest, so
    // a field added to the struct later is compared as well.
    QuickFile unstamped = other;
    unstamped.stamp = stamp;
    return *this == unstamped;
}

} // namespace kestrova
