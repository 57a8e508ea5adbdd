#pragma once

// Mail's context menu on message rows and what its items do: showing the menu of a row (through
// the row, its cell, or the list with one row selected), Unsubscribe with Mail's alert as a sheet
// or a dialog, Block and Unblock Sender, and closing the menu unchosen. Each change is handed to
// Mail's own queue after the delay the times set; nothing means Mail never gets round to it.
// `MailBlocking::quirks` makes the menu and the alert depart from the usual.
//
// clang-format off
// | element      | role        | key and what it answers                                        |
// |--------------|-------------|----------------------------------------------------------------|
// | context menu | AXMenu      | "contextMenu", the application's last child; AXCancel          |
// | menu item    | AXMenuItem  | "contextMenu/<n>": AXIdentifier "Mail.contextMenu.<item>",     |
// |              |             | AXTitle, AXEnabled; a foreign menu's items have no identifier  |
// clang-format on

#include "platform/dispatch/Dispatch.hpp"
#include "sim/ax/FakeAX.hpp"
#include "sim/mail/MailTree.hpp"
#include "sim/mail/SimulatedMail.hpp"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace kestrova::sim {

struct MailContextMenuTimes {
    using Delay = std::optional<double>;
    Delay menuOpens = 0.05;
    /// After Unsubscribe: the alert shows.
    Delay alertShows = 0.2;
    /// After the alert's button: the alert goes and the list is left.
    Delay alertCloses = 0.1;
    /// After Block or Unblock Sender.
    Delay blockChanges = 0.1;
};

class MailContextMenus {
public:
    static constexpr std::string_view menuKey = "contextMenu";
    static constexpr std::string_view unsubscribeItem = "Mail.contextMenu.unsubscribe";
    static constexpr std::string_view blockSenderItem = "Mail.contextMenu.blockSender";

    /// The open context menu's elements, for the façade's layers.
    static std::vector<MailNodeSpec> menu(const MailState& state);
    /// Mail's Unsubscribe alert for `message`, as `quirks` shape it.
    static MailAlert unsubscribeAlert(const MailState& state, const MailMessage& message);

    /// Gives the rows, the menu and the alerts of `mail` their actions; everything passed must
    /// outlive the menus' use, and work still queued when they are gone does nothing.
    MailContextMenus(SimulatedMail& mail, FakeAX& fake, platform::Dispatch& dispatch,
                     MailContextMenuTimes times = {});
    MailContextMenus(const MailContextMenus&) = delete;
    MailContextMenus& operator=(const MailContextMenus&) = delete;
    ~MailContextMenus();

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

} // namespace kestrova::sim
