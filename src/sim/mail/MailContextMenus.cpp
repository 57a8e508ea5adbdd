/*
 * Turns the open menu recorded in the model into accessibility elements and gives message rows,
 * menu items and alert buttons the actions that change that record. Asking for a menu queues a
 * change that sets `blocking.contextMenu`; its items are derived from the state, and choosing an
 * enabled one closes the menu and may queue an alert or a change to the blocked senders. Queued
 * steps carry ids and addresses, not pointers, because the state they came from may be gone by
 * then. Elements get their actions from `install`, which the façade runs as a preparer.
 */
#include "sim/mail/MailContextMenus.hpp"

#include "sim/mail/HandlerGate.hpp"
#include "sim/mail/MailStringCatalog.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <functional>
#include <mutex>
#include <set>

namespace kestrova::sim {

namespace {

namespace code = platform::AXErrorCode;
using platform::AXError;

enum class ItemEffect { none, unsubscribe, block };

// An item before it becomes a node. With the default `none`, a press closes the menu and does
// nothing more.
struct MenuItem {
    std::optional<std::string> identifier;
    std::string title;
    bool enabled = true;
    ItemEffect effect = ItemEffect::none;
};

// Null both when no menu is open and when its message has left the state, so callers treat the two
// alike. The pointer is good only as long as `state` is.
const MailMessage* menuMessage(const MailState& state) {
    const auto& menu = state.blocking.contextMenu;
    return menu ? state.message(menu->messageId) : nullptr;
}

bool isBlocked(const MailState& state, const MailMessage& message) {
    return std::ranges::find(state.blocking.blockedSenders, message.address) !=
           state.blocking.blockedSenders.end();
}

// The position in this list becomes the item's key, and both the elements and their actions are
// numbered from it: the block item, third here, is "contextMenu/2".
std::vector<MenuItem> menuItems(const MailState& state) {
    const MailMessage* message = menuMessage(state);
    if (!message) {
        return {};
    }
    // A message was found, so `contextMenu` holds a value here.
    if (state.blocking.contextMenu->foreign) {
        return {{std::nullopt, "Cut"}, {std::nullopt, "Copy"}, {std::nullopt, "Paste"}};
    }
    // The title follows the blocked list as it is now. A message without an address leaves the
    // item disabled, as there is nothing to block by.
    const MailString block = isBlocked(state, *message) ? MailString::unblockSender : MailString::blockSender;
    return {{"Mail.contextMenu.reply", "Reply"},
            {std::string(MailContextMenus::unsubscribeItem), "Unsubscribe", message->unsubscribable,
             ItemEffect::unsubscribe},
            {std::string(MailContextMenus::blockSenderItem), MailStringCatalog::text(block, state.language),
             !message->address.empty(), ItemEffect::block},
            {"Mail.contextMenu.archive", "Archive"}};
}

std::string itemKey(std::size_t index) {
    return fmt::format("{}/{}", MailContextMenus::menuKey, index);
}

} // namespace

std::vector<MailNodeSpec> MailContextMenus::menu(const MailState& state) {
    // A Mail that is not running shows no menu, even if the state still records one. An empty list
    // gives no menu element either, so the menu never appears without items.
    const std::vector<MenuItem> items = state.running ? menuItems(state) : std::vector<MenuItem>{};
    if (items.empty()) {
        return {};
    }
    std::vector<MailNodeSpec> specs{
        {std::string(menuKey), std::string(MailTree::applicationKey), {{"AXRole", "AXMenu"}}}};
    for (std::size_t index = 0; index < items.size(); ++index) {
        MailNodeSpec item{
            itemKey(index),
            std::string(menuKey),
            {{"AXRole", "AXMenuItem"}, {"AXTitle", items[index].title}, {"AXEnabled", items[index].enabled}}};
        if (items[index].identifier) {
            // Left out altogether, not set to an empty text, when the item has no identifier.
            item.attributes["AXIdentifier"] = *items[index].identifier;
        }
        specs.push_back(std::move(item));
    }
    return specs;
}

MailAlert MailContextMenus::unsubscribeAlert(const MailState& state, const MailMessage& message) {
    const std::string unsubscribe = MailStringCatalog::text(MailString::unsubscribeButton, state.language);
    MailAlert alert{{MailStringCatalog::text(MailString::unsubscribeAlertTitle, state.language),
                     fmt::format("Mail will ask {} to stop sending you mail.", message.sender)},
                    {"Cancel", unsubscribe},
                    1,
                    0,
                    message.address};
    if (state.blocking.quirks.twoUnsubscribeButtons) {
        // The third button bears the same title as the second, so the title alone no longer picks
        // out one button.
        alert.buttons.push_back(unsubscribe);
    }
    return alert;
}

struct MailContextMenus::Core : Gated<Core> {
    using Work = std::function<void(Core&)>;

    SimulatedMail& mail;
    FakeAX& fake;
    MailContextMenuTimes times;
    std::shared_ptr<platform::SerialQueue> queue;
    std::mutex mutex;
    // Nodes that already have their action. `install` runs again and again, and a node found here
    // is passed over.
    std::set<FakeAXNodeId> installed;

    Core(SimulatedMail& mail, FakeAX& fake, platform::Dispatch& dispatch, MailContextMenuTimes times)
        : mail(mail), fake(fake), times(times),
          queue(dispatch.makeSerialQueue("Mail", platform::QualityOfService::userInitiated)) {}

    // Without a delay the work is dropped, not run at once. The queued task holds a weak
    // reference, so it does not keep the core alive.
    void later(MailContextMenuTimes::Delay delay, Work work) {
        if (!delay) {
            return;
        }
        queue->asyncAfter(Duration::seconds(*delay), [weak = gated(), work = std::move(work)] {
            if (const auto self = weak.lock()) {
                work(*self);
            }
        });
    }

    /// Gives the node shown under `key` its one action the first time it is shown.
    void action(const std::string& key, const std::string& name, std::function<AXError(Core&)> act) {
        // An element not shown now is skipped; a later run of `install` tries its key again.
        const auto node = mail.facade().node(key);
        if (!node) {
            return;
        }
        {
            std::lock_guard lock(mutex);
            // The insertion is both the test and the record, so two runs at once cannot both claim
            // a node. The mutex is released before `setAction`, so `fake` is not called while it
            // is held.
            if (!installed.insert(*node).second) {
                return;
            }
        }
        fake.setAction(*node, name, [weak = gated(), act = std::move(act)] {
            const auto self = weak.lock();
            return self ? act(*self) : code::failure;
        });
    }

    void install(const MailState& state) {
        for (const MailWindow& window : state.windows) {
            if (const auto* viewer = std::get_if<MailViewer>(&window.content)) {
                installViewer(state, window.id, *viewer);
            }
            const auto* dialog = std::get_if<MailDialog>(&window.content);
            if (dialog && dialog->alert) {
                installAlert(MailTree::windowKey(window.id), window.id, *dialog->alert);
            }
            if (window.alertSheet) {
                // A sheet's buttons hang below the window's key with "/alert" added, whereas a
                // dialog is itself the alert and uses the window's key as it is.
                installAlert(MailTree::windowKey(window.id) + "/alert", window.id, *window.alertSheet);
            }
        }
        installMenu(state);
    }

    void installViewer(const MailState& state, MailWindowId id, const MailViewer& viewer) {
        const std::string window = MailTree::windowKey(id);
        for (const MailMessage* message : state.rowsOf(viewer)) {
            const std::string row = window + "/row/" + message->messageId;
            // The last argument tells the row from its cell: under `foreignOnRow` the row opens
            // the foreign menu while the cell and the list still open Mail's own.
            action(row, "AXShowMenu", [id, messageId = message->messageId](Core& self) {
                return self.showMenu(id, messageId, true);
            });
            action(row + "/cell", "AXShowMenu", [id, messageId = message->messageId](Core& self) {
                return self.showMenu(id, messageId, false);
            });
        }
        action(window + "/list", "AXShowMenu", [id](Core& self) {
            // Reads the state at the time of the request, since the selection may have changed
            // after the action was installed.
            const MailState now = self.mail.model().state();
            const MailWindow* shown = now.window(id);
            const auto* list = shown ? std::get_if<MailViewer>(&shown->content) : nullptr;
            // A list asked for the menu of its selection shows one only for a single row.
            return list && list->selection.size() == 1 ? self.showMenu(id, list->selection.front(), false)
                                                       : code::success;
        });
    }

    // Success means the request was taken, not that a menu will show: the answer is the same when
    // the quirk is `none` or `menuOpens` is unset.
    AXError showMenu(MailWindowId id, const std::string& messageId, bool onRow) {
        const MailBlockingQuirks::Menu kind = mail.model().state().blocking.quirks.menu;
        if (kind == MailBlockingQuirks::Menu::none) {
            return code::success;
        }
        const bool foreign = onRow && kind == MailBlockingQuirks::Menu::foreignOnRow;
        later(times.menuOpens, [id, messageId, foreign](Core& self) {
            self.mail.model().change([&](MailState& state) {
                // The state has room for one menu, so this replaces one that is already open.
                state.blocking.contextMenu = MailContextMenu{id, messageId, foreign};
            });
        });
        return code::success;
    }

    void installMenu(const MailState& state) {
        action(std::string(menuKey), "AXCancel", [](Core& self) {
            self.closeMenu();
            return code::success;
        });
        const std::vector<MenuItem> items = menuItems(state);
        for (std::size_t index = 0; index < items.size(); ++index) {
            action(itemKey(index), "AXPress",
                   [item = items[index]](Core& self) { return self.choose(item); });
        }
    }

    void closeMenu() {
        mail.model().change([](MailState& state) { state.blocking.contextMenu.reset(); });
    }

    // A press fails if the menu or its message has gone, or if the item is disabled; a disabled
    // item leaves the menu open.
    AXError choose(const MenuItem& item) {
        // This copy outlives `closeMenu`, so `menu` and `message` can still be read for the queued
        // work after the model has dropped the menu.
        const MailState state = mail.model().state();
        const auto menu = state.blocking.contextMenu;
        const MailMessage* message = menuMessage(state);
        if (!message) {
            return code::failure;
        }
        if (!item.enabled) {
            return code::failure;
        }
        // The menu goes at once, while the effect waits for its delay.
        closeMenu();
        if (item.effect == ItemEffect::unsubscribe) {
            later(times.alertShows, [window = menu->window, messageId = message->messageId](Core& self) {
                self.showAlert(window, messageId);
            });
        } else if (item.effect == ItemEffect::block) {
            later(times.blockChanges, [window = menu->window, address = message->address](Core& self) {
                self.toggleBlock(window, address);
            });
        }
        return code::success;
    }

    // Looks the message and the quirk up again, as either may have changed during the delay;
    // without a message, or with `none`, no alert shows.
    void showAlert(MailWindowId id, const std::string& messageId) {
        const MailState state = mail.model().state();
        const MailMessage* message = state.message(messageId);
        const MailBlockingQuirks::Alert kind = state.blocking.quirks.alert;
        if (!message || kind == MailBlockingQuirks::Alert::none) {
            return;
        }
        MailAlert alert = unsubscribeAlert(state, *message);
        if (kind == MailBlockingQuirks::Alert::dialog) {
            mail.model().openWindow(
                {.content = MailDialog{"", std::move(alert)}, .focus = MailWindowFocus::message});
            return;
        }
        // If the window closed in the meantime no id matches, and the sheet is not shown.
        mail.model().change([&](MailState& changed) {
            for (MailWindow& window : changed.windows) {
                if (window.id == id) {
                    window.alertSheet = alert;
                }
            }
        });
    }

    // Goes by the blocked list when it runs, not by the title that was pressed: a listed address
    // is removed, another is appended. The extra sheet follows blocking alone.
    void toggleBlock(MailWindowId id, const std::string& address) {
        mail.model().change([&](MailState& state) {
            auto& blocked = state.blocking.blockedSenders;
            if (const auto found = std::ranges::find(blocked, address); found != blocked.end()) {
                blocked.erase(found);
                return;
            }
            blocked.push_back(address);
            if (state.blocking.quirks.sheetAfterBlock) {
                for (MailWindow& window : state.windows) {
                    if (window.id == id) {
                        window.overlay = MailOverlay::sheet;
                    }
                }
            }
        });
    }

    void installAlert(const std::string& holder, MailWindowId id, const MailAlert& alert) {
        for (std::size_t index = 0; index < alert.buttons.size(); ++index) {
            // Each button but the cancel button confirms, so both Unsubscribe buttons of a
            // three-button alert do the same.
            const bool confirms = index != alert.cancelButton;
            action(MailTree::alertButtonKey(holder, index), "AXPress", [id, confirms](Core& self) {
                self.later(self.times.alertCloses,
                           [id, confirms](Core& again) { again.answer(id, confirms); });
                return code::success;
            });
        }
    }

    /// The alert of window `id` is answered: confirmed, the list is left; it goes unless it stays.
    void answer(MailWindowId id, bool confirms) {
        // Set inside the change and acted on after it, so `closeWindow` is not called from within
        // a running change.
        bool closesDialog = false;
        mail.model().change([&](MailState& state) {
            const auto window = std::ranges::find(state.windows, id, &MailWindow::id);
            if (window == state.windows.end()) {
                return;
            }
            auto* dialog = std::get_if<MailDialog>(&window->content);
            // A second press before the first is handled ends here: by then the window or its
            // alert is gone.
            const std::optional<MailAlert> alert = dialog ? dialog->alert : window->alertSheet;
            if (!alert) {
                return;
            }
            // An address is recorded once, however often its alert is confirmed.
            if (confirms && std::ranges::find(state.blocking.unsubscribed, alert->unsubscribes) ==
                                state.blocking.unsubscribed.end()) {
                state.blocking.unsubscribed.push_back(alert->unsubscribes);
            }
            // The list has been left, yet the alert stays up; its cancel button still closes it.
            if (confirms && state.blocking.quirks.alertStays) {
                return;
            }
            closesDialog = dialog != nullptr;
            window->alertSheet.reset();
        });
        if (closesDialog) {
            mail.model().closeWindow(id);
        }
    }
};

MailContextMenus::MailContextMenus(SimulatedMail& mail, FakeAX& fake, platform::Dispatch& dispatch,
                                   MailContextMenuTimes times)
    : core_(std::make_shared<Core>(mail, fake, dispatch, times)) {
    mail.facade().addPreparer([weak = core_->gated()](const MailState& state) {
        if (const auto core = weak.lock()) {
            core->install(state);
        }
    });
}

MailContextMenus::~MailContextMenus() {
    // From here the weak references held by queued work, node actions and the preparer find no
    // core, and so do nothing or answer failure.
    core_->handlerGate().close();
}

} // namespace kestrova::sim
