/*
 * Draws the menu bar afresh from one state, in two passes. The first builds a tree of items with
 * titles, enabled states and marks, all judged against the front window and its selection; the
 * second applies the quirks that move or strip items and flattens the tree into element specs,
 * parents before children. Nothing is kept between calls, so a change of the state shows once the
 * bar is drawn again. The state and the quirks are held by reference while this runs.
 */
#include "sim/mail/MailMenus.hpp"

#include "core/mail/FlagColor.hpp"
#include "core/mail/MailMenuIdentifier.hpp"
#include "core/support/RawValues.hpp"
#include "sim/mail/MailStringCatalog.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <optional>

namespace kestrova::sim {

namespace {

namespace ids = MailMenuIdentifier;

// The modifier mask of a key equivalent, as Mail reports it: Command is implied unless told
// otherwise.
constexpr std::int64_t commandOnly = 0;
// The modifiers are separate bits added to the implied Command, so Shift-Command-Z is the
// character Z with the mask 1, and Option-Command-F is F with 2.
constexpr std::int64_t shift = 1;
constexpr std::int64_t option = 2;
constexpr std::int64_t control = 4;
struct KeyEquivalent {
    std::string character;
    std::int64_t modifiers = commandOnly;
    // Stands in for the character where a key has none to print: Delete has an empty character and
    // a glyph instead.
    std::int64_t glyph = 0;
};

/// One item of a menu, as the state shows it.
struct Item {
    // Empty for services, favorites and mailboxes, which are then told apart by their position in
    // the menu.
    std::optional<std::string> identifier;
    std::string title;
    bool enabled = true;
    std::optional<KeyEquivalent> key{};
    bool checked = false;
    std::vector<Item> submenu{};
    // Kept apart from `submenu`, because a submenu can be empty and still be there: Services
    // without any extra services is written with an empty menu below it.
    bool hasSubmenu = false;
};

Item withSubmenu(Item item, std::vector<Item> submenu) {
    item.submenu = std::move(submenu);
    item.hasSubmenu = true;
    return item;
}

/// What the menus need to know about the focused window and its selection.
struct Context {
    // A reference, as are the pointers in `selection`: the context must not outlive the state it
    // was made from.
    const MailState& state;
    std::string language;
    /// The selected messages of the focused viewer, or the message of a focused message window.
    std::vector<const MailMessage*> selection;
    bool composeFocused = false;
};

// The first window counts as the focused one. With a compose window or a dialog in front the
// selection stays empty, which disables the items that need one even if a viewer behind has
// selected rows.
Context contextOf(const MailState& state) {
    Context context{state, state.language, {}};
    if (state.windows.empty()) {
        return context;
    }
    const MailWindow& front = state.windows.front();
    if (const auto* viewer = std::get_if<MailViewer>(&front.content)) {
        // These are the selected rows as they stand: a collapsed conversation counts with its one
        // selected message here, not with all it holds. An id without a message is passed over.
        for (const std::string& messageId : viewer->selection) {
            if (const MailMessage* message = state.message(messageId)) {
                context.selection.push_back(message);
            }
        }
    } else if (const auto* shown = std::get_if<MailMessageView>(&front.content)) {
        if (const MailMessage* message = state.message(shown->messageId)) {
            context.selection.push_back(message);
        }
    }
    // Sending needs Mail itself in front, while the selection above counts whether or not Mail is
    // frontmost.
    context.composeFocused = std::holds_alternative<MailCompose>(front.content) && state.frontmost;
    return context;
}

class MenuBuilder {
public:
    explicit MenuBuilder(const MailState& state) : context_(contextOf(state)) {}

    /// Top menus in menu-bar order, each with its items.
    std::vector<Item> topMenus() const {
        return {withSubmenu(titled(std::string(ids::menuBarPrefix) + "mailMenu"), mailMenu()),
                withSubmenu(titled(ids::fileMenu), fileMenu()),
                withSubmenu(titled(ids::editMenu), editMenu()),
                withSubmenu(titled(ids::viewMenu), viewMenu()),
                withSubmenu(titled(ids::mailboxMenu), mailboxMenu()),
                withSubmenu(titled(ids::messageMenu), messageMenu())};
    }

    // Has to be set before topMenus() is called, which reads it while building the Services
    // submenu.
    std::size_t extraServices = 0;

private:
    // The identifier serves twice, as the element's identifier and as the key to its title in the
    // state's language. The item starts out enabled.
    Item titled(std::string_view identifier, std::optional<KeyEquivalent> key = std::nullopt) const {
        return {std::string(identifier), MailStringCatalog::menuTitle(identifier, context_.language), true,
                std::move(key)};
    }

    // For items whose title comes from a named string instead of the identifier, such as those
    // whose wording changes with the selection.
    Item stringItem(std::string_view identifier, MailString string,
                    std::optional<KeyEquivalent> key = std::nullopt) const {
        return {std::string(identifier), MailStringCatalog::text(string, context_.language), true,
                std::move(key)};
    }

    Item archiveItem() const {
        Item archive =
            needsSelection(stringItem(ids::archive, MailString::archive, KeyEquivalent{"A", control}));
        // Combined after needsSelection, which overwrites `enabled`; a hold set before that call
        // would be lost.
        archive.enabled = archive.enabled && !context_.state.archiveHeld;
        return archive;
    }

    // Replaces whatever `enabled` was, so a further condition must be added to the result and not
    // to the item passed in.
    Item needsSelection(Item item) const {
        item.enabled = !context_.selection.empty();
        return item;
    }

    std::vector<Item> mailMenu() const {
        // Services come in groups of a hundred, each group a submenu of its own.
        constexpr std::size_t groupSize = 100;
        std::vector<Item> services;
        // With 250 extra services the groups are Services 1 with 1 to 100, Services 2 with 101 to
        // 200 and Services 3 with 201 to 250; min() cuts the last group short. With none the loop
        // does not run and the submenu stays empty.
        for (std::size_t first = 0; first < extraServices; first += groupSize) {
            std::vector<Item> group;
            for (std::size_t index = first; index < std::min(first + groupSize, extraServices); ++index) {
                group.push_back({std::nullopt, fmt::format("Service {}", index + 1)});
            }
            services.push_back(withSubmenu({std::nullopt, fmt::format("Services {}", first / groupSize + 1)},
                                           std::move(group)));
        }
        return {titled("Mail.menuBar.mailMenu.about"),
                withSubmenu(titled(ids::services), std::move(services)),
                titled("Mail.menuBar.mailMenu.quit", KeyEquivalent{"Q"})};
    }

    std::vector<Item> fileMenu() const {
        // The one viewer stays: its window stands for Mail's whole main window here.
        Item close = titled(MailMenus::close, KeyEquivalent{"W"});
        // The emptiness check has to come first, since front() on an empty list is undefined.
        close.enabled = !context_.state.windows.empty() &&
                        !std::holds_alternative<MailViewer>(context_.state.windows.front().content);
        return {titled(ids::newMessage, KeyEquivalent{"N"}), std::move(close)};
    }

    std::vector<Item> editMenu() const {
        Item undo = titled(ids::undo, KeyEquivalent{"Z"});
        undo.enabled = context_.state.undoAction.has_value();
        // The action's name follows the plain title: Undo with the action Mute reads "Undo Mute".
        // Without an action the plain title stays and the item is disabled.
        if (context_.state.undoAction) {
            undo.title += " " + *context_.state.undoAction;
        }
        Item redo = titled("Mail.menuBar.editMenu.redo", KeyEquivalent{"Z", shift});
        // Redo is there to be found but cannot be pressed, whatever was undone before.
        redo.enabled = false;
        return {std::move(undo),
                std::move(redo),
                needsSelection(
                    titled(ids::deleteItem, KeyEquivalent{"", commandOnly, MailMenus::deleteLeftGlyph})),
                titled(ids::selectAll, KeyEquivalent{"A"}),
                withSubmenu(titled("Mail.menuBar.editMenu.find"),
                            {titled(ids::mailboxSearch, KeyEquivalent{"F", option})}),
                withSubmenu(titled("Mail.menuBar.editMenu.substitutions"),
                            {checked(titled(ids::smartQuotes), context_.state.smartQuotes),
                             checked(titled(ids::smartDashes), context_.state.smartDashes)})};
    }

    static Item checked(Item item, bool isChecked) {
        item.checked = isChecked;
        return item;
    }

    std::vector<Item> viewMenu() const {
        // The marks follow the front viewer; without one Mail shows its defaults.
        const MailViewer shown = frontViewer() ? *frontViewer() : MailViewer{};
        // Without a front viewer this is false, whatever a default viewer would say, so the
        // conversation items are unmarked and disabled then.
        const bool byConversation = frontViewer() && frontViewer()->organizedByConversation;
        return {withSubmenu(titled(ids::sortBy),
                            {checked(titled(ids::sortByDate), shown.sortField == MailSortField::date),
                             checked(titled(ids::sortByDateSent), shown.sortField == MailSortField::dateSent),
                             checked(titled(MailMenus::sortByFrom), shown.sortField == MailSortField::from),
                             checked(titled(ids::sortAscending), shown.ascending),
                             checked(titled(ids::sortDescending), !shown.ascending)}),
                checked(titled(ids::organizeByConversation), byConversation),
                // A list shown message by message has no conversations to open or close.
                enabledWhen(titled(ids::expandAllConversations), byConversation),
                enabledWhen(titled(ids::collapseAllConversations), byConversation)};
    }

    static Item enabledWhen(Item item, bool isEnabled) {
        item.enabled = isEnabled;
        return item;
    }

    // Null when there is no window or the front one is no viewer; a viewer behind another window
    // does not count. The pointer leads into the state.
    const MailViewer* frontViewer() const {
        if (context_.state.windows.empty()) {
            return nullptr;
        }
        return std::get_if<MailViewer>(&context_.state.windows.front().content);
    }

    std::vector<Item> mailboxMenu() const {
        std::vector<Item> goTo;
        std::vector<Item> moveTo;
        // Both submenus keep the order of the favorites. Since Mail's own mailboxes are left out
        // of the second, the same favorite can stand at different positions in the two: with an
        // own mailbox first, the second favorite is at 1 under Go To and at 0 under Move To.
        for (const MailFavorite& favorite : context_.state.favorites) {
            const std::string title = favorite.title(context_.state.language);
            goTo.push_back({std::nullopt, title});
            // Mail's own mailboxes gather messages from others: nothing can be moved into them.
            if (!favorite.own) {
                moveTo.push_back(needsSelection({std::nullopt, title}));
            }
        }
        return {titled(ids::getNewMail, KeyEquivalent{"N", shift}),
                withSubmenu(titled(ids::goToFavoriteMailbox), std::move(goTo)),
                needsSelection(withSubmenu(titled(ids::moveToFavoriteMailbox), std::move(moveTo)))};
    }

    std::vector<Item> messageMenu() const {
        Item send = stringItem(ids::send, MailString::send, KeyEquivalent{"D", shift});
        // Send depends on the compose window alone; the message selection is empty while one is in
        // front.
        send.enabled = context_.composeFocused;
        // The first selected message decides the wording for all: if it is unread and the second
        // is read, the item offers to mark as read. With nothing selected the titles are those for
        // a read, unmuted message, on disabled items.
        const MailMessage* first = context_.selection.empty() ? nullptr : context_.selection.front();
        const bool firstUnread = first && !first->read;
        const bool firstMuted = first && first->muted;
        std::vector<Item> flags{needsSelection(titled(ids::toggleFlag, KeyEquivalent{"L", shift}))};
        // One item per color, its identifier made from the flag menu's identifier, a dot and the
        // color's raw value, so a new color brings its item along.
        for (const FlagColor color : allCases<FlagColor>()) {
            flags.push_back(
                needsSelection(titled(std::string(ids::flagMenu) + "." + std::string(rawValue(color)))));
        }
        return {std::move(send),
                needsSelection(titled(ids::reply, KeyEquivalent{"R"})),
                needsSelection(titled(ids::replyAll, KeyEquivalent{"R", shift})),
                needsSelection(titled(ids::forward, KeyEquivalent{"F", shift})),
                needsSelection(stringItem(ids::remindMeLater, MailString::remindMe)),
                needsSelection(stringItem(ids::markAsRead,
                                          firstUnread ? MailString::markRead : MailString::markUnread,
                                          KeyEquivalent{"U", shift})),
                needsSelection(titled(ids::moveToJunk, KeyEquivalent{"J", shift})),
                needsSelection(stringItem(ids::mute, firstMuted ? MailString::unmute : MailString::mute)),
                withSubmenu(titled(ids::flagMenu), std::move(flags)),
                archiveItem(),
                needsSelection(withSubmenu(titled(ids::moveTo), mailboxItems())),
                needsSelection(withSubmenu(titled(ids::copyTo), mailboxItems()))};
    }

    /// One item per account, its submenu holding the account's mailboxes; a mailbox with
    /// mailboxes inside opens a submenu that repeats its title first. An account takes no messages
    /// itself, so its item cannot be pressed.
    std::vector<Item> mailboxItems() const {
        std::vector<Item> accounts;
        for (const MailAccount& account : context_.state.accounts) {
            accounts.push_back(withSubmenu({std::nullopt, account.name, false},
                                           mailboxes({account.name}, account.mailboxes)));
        }
        return accounts;
    }

    // Calls itself for mailboxes inside mailboxes, with `parent` growing by one name at each
    // level. The path starts with the account's name, so that it can be compared with a message's
    // mailbox.
    std::vector<Item> mailboxes(const MailboxPath& parent, const std::vector<MailMailbox>& children) const {
        std::vector<Item> items;
        for (const MailMailbox& mailbox : children) {
            MailboxPath path = parent;
            path.push_back(mailbox.name);
            // A mailbox that already holds the whole selection is disabled. With messages from two
            // mailboxes selected neither is, as some message could still go there.
            Item item{std::nullopt, mailbox.name, !isSelectionsOwn(path)};
            if (mailbox.children.empty()) {
                items.push_back(std::move(item));
                continue;
            }
            // The repeated item stands for the mailbox itself and carries its enabled state, while
            // the one that opens the submenu stays enabled. Were that one disabled too, the
            // mailboxes inside could not be reached when the selection lies in their parent.
            std::vector<Item> inside{item};
            std::ranges::move(mailboxes(path, mailbox.children), std::back_inserter(inside));
            items.push_back(withSubmenu({std::nullopt, mailbox.name}, std::move(inside)));
        }
        return items;
    }

    // all_of is true of an empty range, hence the first check: without it every mailbox would
    // count as the selection's own when nothing is selected.
    bool isSelectionsOwn(const MailboxPath& path) const {
        return !context_.selection.empty() &&
               std::ranges::all_of(context_.selection,
                                   [&](const MailMessage* message) { return message->mailbox == path; });
    }

    Context context_;
};

/// Turns the items into elements, keyed by identifier where there is one, else by path.
class SpecWriter {
public:
    explicit SpecWriter(const MailMenuQuirks& quirks) : quirks_(quirks) {}

    // Parents are added before their children. The collected specs are moved out at the end, so a
    // writer serves for one call.
    std::vector<MailNodeSpec> write(std::vector<Item> topMenus, const std::optional<std::string>& openMenu) {
        // Moving comes before any key is made, because keys are built from an item's place: a
        // moved item gets the key of its new menu.
        moveItems(topMenus);
        const std::string bar(MailMenus::menuBarKey);
        specs_.push_back({bar, std::string(MailTree::applicationKey), {{"AXRole", "AXMenuBar"}}});
        for (const Item& top : topMenus) {
            // Top menus must have an identifier, which is read here without a check; those built
            // above all have one.
            const std::string key = bar + "/" + *top.identifier;
            specs_.push_back({key,
                              bar,
                              {{"AXRole", "AXMenuBarItem"},
                               {"AXIdentifier", *top.identifier},
                               {"AXTitle", top.title},
                               {"AXEnabled", true},
                               {"AXSelected", openMenu == top.identifier}}});
            writeMenu(key, top.submenu);
        }
        return std::move(specs_);
    }

private:
    /// A closed menu is there as well: Mail's menus answer while closed.
    void writeMenu(const std::string& owner, const std::vector<Item>& items) {
        // The menu is an element of its own between an item and the items below it, so the keys
        // read owner, "menu", item, and so on down.
        const std::string menu = owner + "/menu";
        specs_.push_back({menu, owner, {{"AXRole", "AXMenu"}}});
        for (std::size_t index = 0; index < items.size(); ++index) {
            writeItem(menu, items[index], index);
        }
    }

    void writeItem(const std::string& menu, const Item& item, std::size_t index) {
        // The quirk hides the identifier from readers of the element but leaves it in the key
        // below, so the element keeps its key with the quirk or without it.
        const bool keepsIdentifier =
            item.identifier && !quirks_.missingIdentifiers.contains(*item.identifier);
        // An item without an identifier is keyed by its position from zero: the third one in a
        // menu ends in "/menu/2". Such a key passes to another item when one is added or removed
        // above it.
        const std::string key = menu + "/" + (item.identifier ? *item.identifier : fmt::format("{}", index));
        FakeAX::Attributes attributes{{"AXRole", "AXMenuItem"},
                                      {"AXTitle", item.title},
                                      {"AXEnabled", item.enabled},
                                      {"AXMenuItemMarkChar", item.checked ? "✓" : ""}};
        if (keepsIdentifier) {
            attributes["AXIdentifier"] = *item.identifier;
        }
        // An item without a key equivalent lacks these three attributes altogether, instead of
        // having empty ones.
        if (item.key) {
            attributes["AXMenuItemCmdChar"] = item.key->character;
            attributes["AXMenuItemCmdModifiers"] = item.key->modifiers;
            attributes["AXMenuItemCmdGlyph"] = item.key->glyph;
        }
        specs_.push_back({key, menu, std::move(attributes)});
        if (item.hasSubmenu) {
            writeMenu(key, item.submenu);
        }
    }

    // Works through the moves in the order of the item identifiers, as the map is sorted. An
    // identifier that no item has changes nothing.
    void moveItems(std::vector<Item>& topMenus) const {
        for (const auto& [identifier, target] : quirks_.movedItems) {
            std::optional<Item> taken;
            for (Item& top : topMenus) {
                taken = take(top.submenu, identifier);
                if (taken) {
                    break;
                }
            }
            // The target is looked for among the top menus alone, not in their submenus. The moved
            // item goes to the end of that menu and takes its own submenu with it.
            const auto destination = std::ranges::find(topMenus, std::optional(target), &Item::identifier);
            if (taken && destination != topMenus.end()) {
                destination->submenu.push_back(std::move(*taken));
            }
        }
    }

    // Searches depth first, an item before its submenu, and removes the first match. Erasing makes
    // the loop's iterator invalid, so the item is moved out beforehand and the function returns at
    // once.
    static std::optional<Item> take(std::vector<Item>& items, const std::string& identifier) {
        for (auto item = items.begin(); item != items.end(); ++item) {
            if (item->identifier == identifier) {
                Item taken = std::move(*item);
                items.erase(item);
                return taken;
            }
            if (auto inside = take(item->submenu, identifier)) {
                return inside;
            }
        }
        return std::nullopt;
    }

    const MailMenuQuirks& quirks_;
    std::vector<MailNodeSpec> specs_;
};

} // namespace

namespace MailMenus {

std::vector<MailNodeSpec> menuBar(const MailState& state, const MailMenuQuirks& quirks) {
    if (quirks.noMenuBar) {
        return {};
    }
    MenuBuilder builder(state);
    builder.extraServices = quirks.extraServices;
    return SpecWriter(quirks).write(builder.topMenus(), state.openMenu);
}

} // namespace MailMenus

} // namespace kestrova::sim
