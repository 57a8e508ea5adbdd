#pragma once

// Mail's Accessibility identifiers for its menus and menu items. Items are always found by
// these identifiers, never by their titles, which follow Mail's language. They are compared as
// exact strings.

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace kestrova::MailMenuIdentifier {

/// Every identifier starts with this prefix, dot included.
inline constexpr std::string_view menuBarPrefix = "Mail.menuBar.";

// Top menus.
inline constexpr std::string_view fileMenu = "Mail.menuBar.fileMenu";
inline constexpr std::string_view editMenu = "Mail.menuBar.editMenu";
inline constexpr std::string_view viewMenu = "Mail.menuBar.viewMenu";
inline constexpr std::string_view mailboxMenu = "Mail.menuBar.mailboxMenu";
inline constexpr std::string_view messageMenu = "Mail.menuBar.messageMenu";

// Items and submenus.
inline constexpr std::string_view newMessage = "Mail.menuBar.fileMenu.newMessage";
inline constexpr std::string_view undo = "Mail.menuBar.editMenu.undo";
inline constexpr std::string_view deleteItem = "Mail.menuBar.editMenu.delete";
inline constexpr std::string_view selectAll = "Mail.menuBar.editMenu.selectAll";
inline constexpr std::string_view mailboxSearch = "Mail.menuBar.editMenu.find.mailboxSearch";
inline constexpr std::string_view expandAllConversations = "Mail.menuBar.viewMenu.expandAllConversations";
inline constexpr std::string_view collapseAllConversations = "Mail.menuBar.viewMenu.collapseAllConversations";
inline constexpr std::string_view getNewMail = "Mail.menuBar.mailboxMenu.getNewMail";
inline constexpr std::string_view goToFavoriteMailbox = "Mail.menuBar.mailboxMenu.goToFavoriteMailbox";
inline constexpr std::string_view moveToFavoriteMailbox = "Mail.menuBar.mailboxMenu.moveToFavoriteMailbox";
inline constexpr std::string_view send = "Mail.menuBar.messageMenu.send";
inline constexpr std::string_view reply = "Mail.menuBar.messageMenu.reply";
inline constexpr std::string_view replyAll = "Mail.menuBar.messageMenu.replyAll";
inline constexpr std::string_view forward = "Mail.menuBar.messageMenu.forward";
inline constexpr std::string_view remindMeLater = "Mail.menuBar.messageMenu.remindMeLater";
/// The one item that reads Mark as Read or Mark as Unread.
inline constexpr std::string_view markAsRead = "Mail.menuBar.messageMenu.markAsRead";
inline constexpr std::string_view moveToJunk = "Mail.menuBar.messageMenu.moveToJunk";
/// The one item that reads Mute or Unmute.
inline constexpr std::string_view mute = "Mail.menuBar.messageMenu.mute";
/// The Flag submenu; each colour item is this identifier, ".", and the colour's raw value.
inline constexpr std::string_view flagMenu = "Mail.menuBar.messageMenu.flag";
inline constexpr std::string_view toggleFlag = "Mail.menuBar.messageMenu.flag.toggleFlag";
inline constexpr std::string_view archive = "Mail.menuBar.messageMenu.archive";
inline constexpr std::string_view moveTo = "Mail.menuBar.messageMenu.moveTo";
/// The Services submenu of Mail's application menu.
inline constexpr std::string_view services = "Mail.menuBar.mailMenu.services";
inline constexpr std::string_view copyTo = "Mail.menuBar.messageMenu.copyTo";
inline constexpr std::string_view organizeByConversation = "Mail.menuBar.viewMenu.organizeByConversation";
inline constexpr std::string_view smartQuotes = "Mail.menuBar.editMenu.substitutions.smartQuotes";
inline constexpr std::string_view smartDashes = "Mail.menuBar.editMenu.substitutions.smartDashes";
inline constexpr std::string_view sortBy = "Mail.menuBar.viewMenu.sortBy";
inline constexpr std::string_view sortByDate = "Mail.menuBar.viewMenu.sortBy.date";
inline constexpr std::string_view sortByDateSent = "Mail.menuBar.viewMenu.sortBy.dateSent";
inline constexpr std::string_view sortAscending = "Mail.menuBar.viewMenu.sortBy.ascending";
inline constexpr std::string_view sortDescending = "Mail.menuBar.viewMenu.sortBy.descending";

using IdentifierSet = std::set<std::string, std::less<>>;

/// The View menu items whose check marks tell how the message list is organised and sorted.
const IdentifierSet& listStateItems();
/// Submenus whose items are the user's mailboxes: no search and no recording enters them.
const IdentifierSet& mailboxSubmenus();
/// Items whose titles carry the user's own content; a recorded tree keeps no title for them.
const IdentifierSet& titlesWithUserContent();

/// Whether a menu search may enter the submenu of the item bearing `identifier`.
bool searchesSubmenu(std::optional<std::string_view> identifier);

} // namespace kestrova::MailMenuIdentifier
