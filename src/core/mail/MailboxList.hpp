#pragma once

#include "core/mail/MailMenuItemSpec.hpp"
#include "core/mail/MailboxEntry.hpp"
#include "core/support/RawValues.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

/// One item of a Move to / Copy to submenu as the Accessibility layer read it.
struct MailboxMenuNode {
    /// Exactly as read, not trimmed.
    std::string title;
    /// Absent when the enabled state could not be read.
    std::optional<bool> enabled;
    /// The item's own submenu, in menu order; empty for a plain item.
    std::vector<MailboxMenuNode> children;

    bool operator==(const MailboxMenuNode&) const = default;
};

/// What a mailbox picker is for.
enum class MailboxPickerMode { moveTo, copyTo, goTo };

template <> struct RawValues<MailboxPickerMode> {
    static constexpr std::array table{
        RawValue{MailboxPickerMode::moveTo, "moveTo"},
        RawValue{MailboxPickerMode::copyTo, "copyTo"},
        RawValue{MailboxPickerMode::goTo, "goTo"},
    };
};

/// Turns Mail's mailbox submenus into the flat mailbox list the pickers, the palette and the
/// filing-shortcut settings offer.
namespace MailboxList {

/// Most items read in one read of a mailbox submenu.
inline constexpr int maxItems = 2000;
/// Deepest submenu level read.
inline constexpr int maxDepth = 6;
/// Time budget of one read of a mailbox submenu, in seconds.
inline constexpr double readBudget = 1.5;

inline constexpr std::string_view nothingSelectedToast = "Select a message first";

/// Message › Move to.
MailMenuItemSpec moveToMenuItem();
/// Message › Copy to.
MailMenuItemSpec copyToMenuItem();

/// The mailboxes of a submenu's top-level items, depth first in menu order, without duplicates of
/// a display path. Disabled plain items are kept only with `includeDisabled`; a submenu item is
/// listed only when known to be enabled, unless one of its children repeats its title and stands
/// for it.
std::vector<MailboxEntry> entries(const std::vector<MailboxMenuNode>& topLevel, bool includeDisabled);

/// The path for display: a last title that repeats the one before it (Projects › Projects) is
/// dropped.
std::vector<std::string> collapse(const std::vector<std::string>& path);

/// The index among `liveTitles` of the item titled `expected`, trusting `hint` when it still
/// points at that title.
std::optional<std::size_t> resolveIndex(std::string_view expected, std::optional<int> hint,
                                        const std::vector<std::string>& liveTitles);

std::string moveToast(const MailboxEntry& entry);
std::string copyToast(const MailboxEntry& entry);
std::string goToFailureToast(const MailboxEntry& entry);

} // namespace MailboxList

} // namespace kestrova
