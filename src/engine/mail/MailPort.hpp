#pragma once

// The one way of the mail actions into Mail: a menu side, a window and message-list side and
// the clock their polls wait on. Mail's elements pass through it as opaque nodes, so the actions
// run against any implementation. Node arguments must be nodes the same port handed out; a null
// node result means there is none.

#include "core/commands/FailureReason.hpp"
#include "core/mail/ComposeHeaders.hpp"
#include "core/mail/MailMenuItemSpec.hpp"
#include "core/mail/MailStrings.hpp"
#include "core/mail/MailboxEntry.hpp"
#include "core/mail/MessageRowFacts.hpp"
#include "core/mail/SendAndArchive.hpp"
#include "core/support/AbsoluteTime.hpp"
#include "engine/mail/MenuLookup.hpp"

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

namespace MailboxSource {
struct Result;
}

/// An opaque handle to one element of Mail's interface, made only by the port that uses it.
class MailNode {
public:
    virtual ~MailNode() = default;
};

/// The clock of the polls and waits made through a port.
class ActionClock {
public:
    virtual ~ActionClock() = default;

    /// The wall clock.
    virtual AbsoluteTime now() const = 0;
    /// Blocks the calling thread.
    virtual void sleep(Duration span) = 0;
};

/// A menu item with its title and enabled state as they were read; absent when not read.
struct MenuItem {
    std::shared_ptr<MailNode> node;
    std::optional<std::string> title;
    std::optional<bool> enabled;
    bool operator==(const MenuItem&) const = default;
};

/// A selected message-list row; no facts when its labels could not be read.
struct SelectedRow {
    std::shared_ptr<MailNode> node;
    std::optional<MessageRowFacts> facts;
    bool operator==(const SelectedRow&) const = default;
};

/// The message a reply window answers, with the windows it was started from.
struct ComposeTie {
    MessageRowFacts facts;
    std::shared_ptr<MailNode> viewer;
    /// Null when the reply was started from the viewer itself.
    std::shared_ptr<MailNode> messageWindow;
    bool operator==(const ComposeTie&) const = default;
};

/// The answer of a menu look-up.
struct [[nodiscard]] MenuItemLookup {
    struct Found {
        MenuItem item;
        bool operator==(const Found&) const = default;
    };
    using Failed = MenuLookupFailed;
    using Missing = MenuLookupMissing;

    MenuLookup<Found> value;
    bool operator==(const MenuItemLookup&) const = default;
};

enum class [[nodiscard]] PressOutcome{
    pressed,
    /// The press timed out.
    notResponding,
    failed,
};

/// The answer of a mailbox look-up below Move to or Copy to.
struct [[nodiscard]] MailboxLookup {
    struct Found {
        /// Absent when it could not be read.
        std::optional<bool> enabled;
        bool operator==(const Found&) const = default;
    };
    /// The path has no item below the menu.
    struct NotFound {
        bool operator==(const NotFound&) const = default;
    };
    /// Reading the menu failed.
    struct Unresolved {
        bool operator==(const Unresolved&) const = default;
    };

    std::variant<Found, NotFound, Unresolved> value;
    bool operator==(const MailboxLookup&) const = default;
};

class MailMenus {
public:
    virtual ~MailMenus() = default;

    virtual MenuItemLookup menuItem(const MailMenuItemSpec& spec) = 0;
    virtual PressOutcome press(const std::shared_ptr<MailNode>& item) = 0;
    /// Mail's strings in Mail's language, or nothing when they are not known.
    virtual std::optional<MailStrings> strings() = 0;
    /// The mailbox at `path` (titles from the top of the submenu) below a Move to or Copy to item.
    virtual MailboxLookup mailbox(const std::shared_ptr<MailNode>& below,
                                  const std::vector<std::string>& path, bool exact) = 0;
    /// Finds `menuItem`, the entry below it by its exact titles, and presses it by `deadline`.
    virtual MailboxSource::Result pressMailbox(const MailboxEntry& entry, const MailMenuItemSpec& menuItem,
                                               AbsoluteTime deadline) = 0;
};

class MailViewer {
public:
    virtual ~MailViewer() = default;

    virtual std::shared_ptr<MailNode> focusedWindow() = 0;
    /// A standard window other than `excluding` that shows a message list.
    virtual std::shared_ptr<MailNode> viewerWindow(const std::shared_ptr<MailNode>& excluding) = 0;
    virtual std::shared_ptr<MailNode> messageList(const std::shared_ptr<MailNode>& window,
                                                  Duration budget) = 0;
    /// Nothing when the selection could not be read.
    virtual std::optional<std::vector<SelectedRow>> selectedRows(const std::shared_ptr<MailNode>& list,
                                                                 Duration budget) = 0;
    /// The unread state of each selected row of the focused window's list, in order, stopping after
    /// the first row whose known state equals `stopAt`; an unreadable row is nothing.
    virtual std::optional<std::vector<std::optional<bool>>>
    selectedRowsUnread(std::optional<bool> stopAt) = 0;
    virtual ComposeHeaders composeHeaders(const std::shared_ptr<MailNode>& window, Duration budget) = 0;
    /// Gone only on evidence; every doubt is open.
    virtual SendAndArchive::CloseLook closeLook(const std::shared_ptr<MailNode>& window) = 0;
    virtual std::optional<ComposeTie> tie(const std::shared_ptr<MailNode>& window) = 0;
    virtual void forgetTie(const std::shared_ptr<MailNode>& window) = 0;
    /// Whether the window still answers.
    virtual bool isOpen(const std::shared_ptr<MailNode>& window) = 0;
    virtual std::optional<std::string> title(const std::shared_ptr<MailNode>& node) = 0;
    /// Brings the window to the front and makes it main; answers nothing.
    virtual void raise(const std::shared_ptr<MailNode>& window) = 0;
    virtual bool isSame(const std::shared_ptr<MailNode>& first, const std::shared_ptr<MailNode>& second) = 0;
};

class MailPort : public MailMenus, public MailViewer {
public:
    virtual ActionClock& clock() = 0;
};

} // namespace kestrova
