#pragma once

// Ready-made simulated Mails: a default one that sits within every reader's limits, changed
// fluently, and variants that each break one rule the readers depend on.

#include "sim/mail/MailMenus.hpp"
#include "sim/mail/MailModel.hpp"
#include "sim/mail/MailTree.hpp"

#include <cstdint>
#include <string>

namespace kestrova::sim {

class MailScenario {
public:
    /// Two accounts with the usual mailboxes, an inbox holding a conversation, a viewer window
    /// showing it with the newest message selected, focus in the message list.
    static MailScenario defaultMail();

    MailScenario& pid(std::int32_t pid);
    MailScenario& language(std::string language);
    /// Selects `count` messages of the shown inbox, adding messages when it holds fewer.
    MailScenario& selection(std::size_t count);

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
    /// A second viewer window takes focus while the focused element stays in the first.
    MailScenario& anotherWindow();
    MailScenario& anotherApplication();
    MailScenario& composeWindow(MailWindowFocus focus = MailWindowFocus::body);
    MailScenario& messageWindow();

    const MailState& state() const { return state_; }
    const MailTreeQuirks& treeQuirks() const { return treeQuirks_; }
    const MailMenuQuirks& menuQuirks() const { return menuQuirks_; }
    /// The viewer window of the default Mail.
    static constexpr MailWindowId viewer = 1;
    /// The inbox the viewer shows.
    static const MailboxPath& inbox();

private:
    MailWindow& front();

    MailState state_;
    MailTreeQuirks treeQuirks_;
    MailMenuQuirks menuQuirks_;
};

} // namespace kestrova::sim
