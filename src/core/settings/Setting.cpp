/*
 * Ties each simple setting to its defaults key, its optional iCloud key, its title and the
 * functions that store, read and compare its record field. The public functions look up the
 * setting's row in one table, built on first use, and hand the work to it, so they need no branch
 * per setting. The three kinds of field differ in their stored form: a boolean, an enum's raw text
 * or an array of mailbox titles. Reading touches the record only when the stored value has the
 * right form.
 */
#include "core/settings/Setting.hpp"

#include "core/support/Text.hpp"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

/// How one setting moves between its record field and its stored value.
struct Field {
    std::function<PropertyList(const KestrovaSettings&)> stored;
    std::function<bool(const PropertyList&, KestrovaSettings&)> read;
    std::function<bool(const KestrovaSettings&, const KestrovaSettings&)> same;
};

// The views do not own their text, so it must outlive the table, as the string literals in
// `makeRows` do.
struct Row {
    std::string_view preferenceKey;
    std::optional<std::string_view> cloudKey;
    std::string_view title;
    Field field;
};

// Captures only which member to compare, not a record, so the result works for whatever two
// records it is given later.
template <typename T> auto sameMember(T KestrovaSettings::*member) {
    return [member](const KestrovaSettings& left, const KestrovaSettings& right) {
        return left.*member == right.*member;
    };
}

Field boolField(bool KestrovaSettings::*member) {
    return {
        [member](const KestrovaSettings& settings) { return PropertyList(settings.*member); },
        [member](const PropertyList& value, KestrovaSettings& settings) {
            const auto flag = value.boolean();
            // This tests whether there is a boolean at all, not its value: a stored false passes
            // and is applied.
            if (!flag) {
                return false;
            }
            settings.*member = *flag;
            return true;
        },
        sameMember(member),
    };
}

template <typename Enum> Field rawField(Enum KestrovaSettings::*member) {
    return {
        [member](const KestrovaSettings& settings) {
            return PropertyList(std::string(rawValue(settings.*member)));
        },
        [member](const PropertyList& value, KestrovaSettings& settings) {
            const std::string* text = value.string();
            // A value that is no string and a string that names no case both end up empty here, so
            // one test refuses both.
            const auto parsed = text ? fromRawValue<Enum>(*text) : std::nullopt;
            if (!parsed) {
                return false;
            }
            settings.*member = *parsed;
            return true;
        },
        sameMember(member),
    };
}

// All or nothing: one element that is not a string refuses the whole array, since a path with a
// title left out would name a different mailbox. An empty array gives an empty list, not nothing.
std::optional<std::vector<std::string>> strings(const PropertyList& value) {
    const PropertyList::Array* array = value.array();
    if (!array) {
        return std::nullopt;
    }
    std::vector<std::string> result;
    for (const PropertyList& element : *array) {
        const std::string* text = element.string();
        if (!text) {
            return std::nullopt;
        }
        result.push_back(*text);
    }
    return result;
}

bool isBlank(const std::string& title) {
    return text::trimmingSpacesAndTabs(title).empty();
}

/// An absent mailbox is stored as an empty array; an empty path or one with a blank title reads as
/// no mailbox, since it names none that Mail could open.
Field archiveMailboxField() {
    return {
        [](const KestrovaSettings& settings) {
            PropertyList::Array path;
            for (const std::string& title : settings.archiveMailbox.value_or(std::vector<std::string>{})) {
                path.emplace_back(title);
            }
            return PropertyList(std::move(path));
        },
        [](const PropertyList& value, KestrovaSettings& settings) {
            auto path = strings(value);
            if (!path) {
                return false;
            }
            // An array of strings is accepted even when it names no mailbox: [] or ["Work", ""]
            // clears the field and returns true, while any other value returns false and keeps the
            // earlier mailbox. The empty test is needed because `none_of` is true for an empty
            // range.
            const bool usable = !path->empty() && std::none_of(path->begin(), path->end(), isBlank);
            settings.archiveMailbox = usable ? std::move(path) : std::nullopt;
            return true;
        },
        sameMember(&KestrovaSettings::archiveMailbox),
    };
}

// `row` finds a setting by position, so the order must follow the enum `Setting`: `keymap` has the
// value 3 and is the fourth row. With two rows swapped, each setting would use the other's key and
// field.
std::vector<Row> makeRows() {
    using S = KestrovaSettings;
    return {
        {"KestrovaEnabled", std::nullopt, "Kestrova", boolField(&S::isEnabled)},
        {"KestrovaCommandLogEnabled", std::nullopt, "Command Log", boolField(&S::commandLogEnabled)},
        {"KestrovaMenuBarIcon", std::nullopt, "Menu bar icon", boolField(&S::showsMenuBarIcon)},
        {"KestrovaKeymap", "keymap", "Keymap", rawField(&S::keymap)},
        {"KestrovaAfterArchive", "afterArchive", "After archiving", rawField(&S::afterArchive)},
        {"KestrovaInboxZeroMode", "inboxZeroMode", "Inbox Zero mode", boolField(&S::inboxZeroMode)},
        {"KestrovaPrefixHUD", "prefixHUD", "Second keys after g or *", boolField(&S::showsPrefixHUD)},
        {"KestrovaArchiveMailbox", "archiveMailbox", "Archive mailbox", archiveMailboxField()},
        {"KestrovaReplyKey", "replyKey", "What r does", rawField(&S::replyKey)},
        {"KestrovaSendKey", "sendKey", "What ⌘Return does", rawField(&S::sendKey)},
        {"KestrovaReplyLaterFlag", "replyLaterFlag", "Reply Later colour", rawField(&S::replyLaterFlag)},
        {"KestrovaReplyLaterArchives", "replyLaterArchives", "Reply Later archives",
         boolField(&S::replyLaterArchives)},
    };
}

/// One row per case, in declaration order.
const Row& row(Setting setting) {
    static const std::vector<Row> rows = makeRows();
    // `at` throws for a value past the last row, such as a new enum case that has no row yet.
    return rows.at(static_cast<std::size_t>(setting));
}

} // namespace

std::string_view preferenceKey(Setting setting) {
    return row(setting).preferenceKey;
}

std::optional<std::string_view> cloudKey(Setting setting) {
    return row(setting).cloudKey;
}

std::string_view title(Setting setting) {
    return row(setting).title;
}

PropertyList storedValue(Setting setting, const KestrovaSettings& settings) {
    return row(setting).field.stored(settings);
}

bool read(Setting setting, const PropertyList& value, KestrovaSettings& settings) {
    return row(setting).field.read(value, settings);
}

bool same(Setting setting, const KestrovaSettings& left, const KestrovaSettings& right) {
    return row(setting).field.same(left, right);
}

} // namespace kestrova
