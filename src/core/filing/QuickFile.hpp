#pragma once

#include "core/keys/KeyBinding.hpp"
#include "core/mail/FlagColor.hpp"
#include "core/mail/MailMenuItemSpec.hpp"
#include "core/stamps/SyncStamp.hpp"
#include "core/support/PropertyList.hpp"
#include "core/support/RawValues.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// Whether a filing shortcut moves or copies the selected messages.
enum class QuickFileMode { move, copy };

template <> struct RawValues<QuickFileMode> {
    static constexpr std::array table{
        RawValue{QuickFileMode::move, "move"},
        RawValue{QuickFileMode::copy, "copy"},
    };
};

/// "Move" or "Copy".
std::string_view title(QuickFileMode mode);
/// The Message menu item that files in this mode.
MailMenuItemSpec menuItem(QuickFileMode mode);

/// A key of the user's own that files the selected messages into one mailbox.
struct QuickFile {
    /// Stable identity across edits and Macs.
    std::string id;
    /// The target mailbox's titles from the top of Mail's sidebar down.
    std::vector<std::string> mailbox;
    QuickFileMode mode = QuickFileMode::move;
    bool marksRead = false;
    std::optional<FlagColor> flag;
    KeyBinding key;
    /// Seconds since 1970.
    double created = 0;
    /// When and by which Mac the shortcut last changed.
    SyncStamp stamp;

    /// The mailbox's name as shown: the last title of its collapsed path.
    std::string shortTitle() const;
    std::string mailboxName() const { return shortTitle(); }
    /// The collapsed path joined by " › ".
    std::string mailboxPath() const;
    /// "copy", "read" and the flag colour, each only when it applies.
    std::vector<std::string> details() const;
    /// "Quick Filing: Receipts · copy · read · orange".
    std::string title() const;
    /// "Copy to Receipts · read".
    std::string summary() const;

    /// The stored form, also the body of the shortcut's iCloud record.
    PropertyList propertyList() const;
    /// Reads the stored form; nothing when any field is missing or damaged.
    static std::optional<QuickFile> fromPropertyList(const PropertyList& value);

    /// Equal in everything but the stamp.
    bool sameContent(const QuickFile& other) const;

    bool operator==(const QuickFile&) const = default;
};

} // namespace kestrova
