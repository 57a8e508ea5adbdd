#pragma once

// Ready-made simulated Mails: a default one that sits within every reader's limits, changed
// fluently, and variants that each break one rule the readers depend on.

#include "sim/ax/FakeAXCall.hpp"
#include "sim/mail/MailMenus.hpp"
#include "sim/mail/MailModel.hpp"
#include "sim/mail/MailTree.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::sim {

/// How the simulated Mail fails through the fake Accessibility interface.
struct MailFailures {
    /// Seconds each call to Mail takes; infinity hangs it.
    std::optional<double> latency{};
    /// The process may not use the Accessibility interface.
    bool untrusted = false;
    /// Faults of the elements shown under each key, given again whenever the element is shown anew.
    std::vector<std::pair<std::string, FakeAXFault>> faults{};
    bool operator==(const MailFailures&) const = default;
};

class MailScenario {
public:
    /// Two accounts of the user's with the usual mailboxes, an inbox holding a conversation, a
    /// viewer window showing it with the newest message selected, focus in the message list. Every
    /// sender has a name and an address. The list is organised by conversation but gives every
    /// message a row of its own.
    static MailScenario defaultMail();
    /// The default Mail with a few hundred older messages across both accounts, read and unread,
    /// some flagged, and a draft, so that a person has something to move through; its list draws
    /// conversations as Mail does, and Remind Me keeps a message in its mailbox, as Mail's
    /// setting does by default.
    static MailScenario desktopMail();

    MailScenario& pid(std::int32_t pid);
    MailScenario& language(std::string language);
    /// Mail's Remind Me behavior setting.
    MailScenario& remindMeBehavior(MailRemindMeBehavior behavior);
    /// Selects `count` messages of the shown inbox, adding messages when it holds fewer.
    MailScenario& selection(std::size_t count);
    /// A new message for the inbox waits on the server until Mail gets new mail.
    MailScenario& newMailWaiting();
    /// The shop, the chess club and Ivo's newsletter sending through mailing lists one can leave,
    /// and a message sent to Ben; the context menu and the Unsubscribe alert behave as `quirks` say.
    MailScenario& mailingLists(MailBlockingQuirks quirks = {});
    /// Moves every message's date by the same span, so that the newest arrived a few minutes
    /// before `now` (seconds since 1970): a Mail on the real clock shows mail of the last days.
    MailScenario& datedBefore(double now);

    // Layouts just beyond one reader's limit.

    /// The message list sits deeper than the list search looks.
    MailScenario& listBeyondSearchDepth();
    /// More elements come before the list than the list search examines.
    MailScenario& listBeyondSearchElements();
    /// Each row holds more children before its labels than the label walk reads.
    MailScenario& rowsTooWideForLabels();
    /// Every account in the sidebar is collapsed.
    MailScenario& collapsedSidebar();
    /// The item bearing `identifier` shows none.
    MailScenario& withoutIdentifier(std::string identifier);
    /// The item bearing `identifier` sits in the top menu `topMenu` instead of its own.
    MailScenario& itemUnderTopMenu(std::string identifier, std::string topMenu);
    MailScenario& noMenuBar();
    /// Mail's application menu offers so many services that the menu bar holds thousands of items.
    MailScenario& thousandsOfMenuItems();

    // Focus states.

    MailScenario& focus(MailWindowFocus focus);
    MailScenario& openMenu(std::string topMenu);
    MailScenario& overlay(MailOverlay overlay);
    MailScenario& dialog();
    /// Mail's Remind Me sheet behaves as `sheet` says.
    MailScenario& remindMeSheet(MailRemindMeSheet sheet);
    /// A second viewer window takes focus while the focused element stays in the first.
    MailScenario& anotherWindow();
    MailScenario& anotherApplication();
    MailScenario& composeWindow(MailWindowFocus focus = MailWindowFocus::body);
    MailScenario& messageWindow();

    // Failures.

    /// The default Mail, hung: every call to it costs its whole time-out and answers -25204.
    static MailScenario hungMail();
    /// The default Mail answering each call after `seconds`, by default just under the half
    /// second the system allows each call.
    static MailScenario slowMail(double seconds = 0.45);
    /// The default Mail, with the process not trusted: every call that reaches Mail answers -25211.
    static MailScenario untrustedProcess();

    /// Every call to Mail takes `seconds`; infinity hangs it.
    MailScenario& latency(double seconds);
    MailScenario& hung();
    MailScenario& untrusted();
    /// The element shown under `key` (see the keys below) answers `fault.error` to the calls the
    /// fault selects.
    MailScenario& failing(std::string key, FakeAXFault fault);
    /// The menu item bearing `identifier` answers `error` when pressed.
    MailScenario& failingPress(const std::string& identifier,
                               platform::AXError error = platform::AXErrorCode::failure);

    // Keys of elements, for `failing`; every element below a window starts with the window's key
    // ("w" and its id).

    static constexpr std::string_view applicationKey = "app";
    static constexpr std::string_view menuBarKey = "menubar";
    static constexpr std::string_view viewerKey = "w1";
    static constexpr std::string_view viewerListKey = "w1/list";
    static constexpr std::string_view viewerSidebarKey = "w1/sidebar";

    const MailState& state() const { return state_; }
    const MailTreeQuirks& treeQuirks() const { return treeQuirks_; }
    const MailMenuQuirks& menuQuirks() const { return menuQuirks_; }
    const MailFailures& failures() const { return failures_; }
    /// The viewer window of the default Mail.
    static constexpr MailWindowId viewer = 1;
    /// The inbox the viewer shows.
    static const MailboxPath& inbox();

private:
    MailWindow& front();

    MailState state_;
    MailTreeQuirks treeQuirks_;
    MailMenuQuirks menuQuirks_;
    MailFailures failures_;
};

} // namespace kestrova::sim
