#pragma once

// How Unsubscribe & Block sees and drives Mail: waiting for Mail in front, finding each sender's
// rows in the message list, selecting exactly some rows and confirming through Mail's script that
// only the wanted senders are selected, telling a sheet or dialog in Mail, opening a row's context
// menu and reading its items, and reading an alert. Every wait polls against an absolute deadline;
// a read that fails counts as absent or empty. Runs on the engine's actions queue.

#include "core/commands/UnsubscribeBlock.hpp"
#include "engine/actions/ListNavigation.hpp"
#include "engine/workflows/UnsubscribeBlockScript.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/workspace/Workspace.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class UnsubscribeBlockRoutines {
public:
    /// An opened context menu and its items in order.
    struct ContextMenu {
        struct Item {
            platform::AXElement element;
            std::optional<std::string> identifier;
            std::optional<std::string> title;
            /// Absent when Mail gave none.
            std::optional<bool> enabled;
        };

        platform::AXElement element;
        std::vector<Item> items;

        /// The first item with exactly this identifier.
        const Item* item(std::string_view identifier) const;
    };

    struct AlertButton {
        platform::AXElement element;
        std::optional<std::string> title;
    };
    /// What an alert says and offers, depth first, parent before children.
    struct Alert {
        std::vector<std::string> texts;
        std::vector<AlertButton> buttons;
    };

    /// The messaging time-out of reads and of setting the selection, and of menu actions.
    static constexpr Duration readTimeout = Duration::seconds(0.5);
    static constexpr Duration menuTimeout = Duration::seconds(0.3);
    static constexpr Duration frontSpan = Duration::seconds(1.0);
    static constexpr Duration selectionSpan = Duration::seconds(0.6);
    static constexpr Duration menuSpan = Duration::seconds(1.0);
    static constexpr Duration pollPause = Duration::seconds(0.05);
    static constexpr int labelChildren = 12;
    static constexpr int windowChildren = 60;
    static constexpr int windowsRead = 20;
    static constexpr int menuHeadChildren = 8;
    static constexpr int menuTailChildren = 4;
    static constexpr int menuItems = 80;
    static constexpr int alertChildren = 40;
    static constexpr int alertDepth = 3;
    /// Escape, which closes a menu Mail left open.
    static constexpr std::uint16_t escapeKey = 53;

    /// The window subroles that count as a dialog.
    static const std::set<std::string>& dialogSubroles();

    /// Everything passed must outlive the routines.
    UnsubscribeBlockRoutines(platform::Accessibility& ax, platform::Clock& clock,
                             platform::Workspace& workspace, const ListNavigation& navigation);

    /// Returns once Mail is the frontmost application, or after a second.
    void waitForFront(std::int32_t pid);
    /// Each sender's rows among the list's first rows, in list order, by address; stops with what
    /// it found once its time is up.
    std::map<std::string, std::vector<platform::AXElement>>
    senderRows(const platform::AXElement& list, const std::vector<UnsubscribeBlock::Sender>& senders);
    /// Selects `rows`, or those of them Mail's script confirms one by one, and answers how many
    /// messages are selected once the script confirms only `addresses` are; nothing when no such
    /// selection could be made, or when `isCancelled` holds between the tries of single rows.
    std::optional<int> selectOnly(const std::vector<platform::AXElement>& rows,
                                  const std::set<std::string>& addresses, const platform::AXElement& list,
                                  UnsubscribeBlockScript& script, std::int32_t pid,
                                  const ListNavigation::IsCancelled& isCancelled);
    /// A sheet or dialog showing in Mail.
    std::optional<platform::AXElement> modal(const platform::AXElement& app);
    /// Mail's context menu of the list's one selected row.
    std::optional<ContextMenu> openContextMenu(const platform::AXElement& list,
                                               const platform::AXElement& app, std::int32_t pid);
    /// Closes a menu without choosing: cancels it, else posts Escape to Mail.
    void closeMenu(const ContextMenu& menu, std::int32_t pid);
    /// Performs `action` with the short time-out of menus and alerts.
    platform::AXError perform(const platform::AXElement& element, const std::string& action);
    /// Whether a press went through: one that Mail answers only after it is done may time out.
    static bool wentThrough(platform::AXError error);
    Alert readAlert(const platform::AXElement& dialog);
    /// The dialog's default button, unless it is also its cancel button.
    std::optional<platform::AXElement> confirmingButton(const platform::AXElement& dialog);
    /// The wall clock.
    AbsoluteTime now() const;
    void pause();

private:
    std::optional<std::string> senderLabel(const platform::AXElement& row);
    void select(const platform::AXElement& list, const std::vector<platform::AXElement>& rows,
                std::int32_t pid);
    bool waitForSelection(std::int32_t pid, const std::vector<platform::AXElement>& rows);
    std::optional<int> confirmedCount(UnsubscribeBlockScript& script, const std::set<std::string>& addresses);
    std::optional<ContextMenu> waitForMenu(const platform::AXElement& app, const platform::AXElement& near);
    std::vector<platform::AXElement> menuCandidates(const platform::AXElement& element);
    std::vector<ContextMenu::Item> items(const platform::AXElement& menu);
    void walkAlert(const platform::AXElement& element, int depth, Alert& alert);
    std::optional<std::string> role(const platform::AXElement& element);

    platform::Accessibility& ax_;
    platform::Clock& clock_;
    platform::Workspace& workspace_;
    const ListNavigation& navigation_;
};

} // namespace kestrova
