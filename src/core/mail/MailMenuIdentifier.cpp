/*
 * Holds fixed sets of Mail's menu identifiers, each built on first use and returned by reference,
 * and uses one of them to decide which submenus a search may enter.
 */
#include "core/mail/MailMenuIdentifier.hpp"

namespace kestrova::MailMenuIdentifier {

const IdentifierSet& listStateItems() {
    static const IdentifierSet items{std::string(organizeByConversation), std::string(sortByDate),
                                     std::string(sortByDateSent), std::string(sortAscending),
                                     std::string(sortDescending)};
    return items;
}

const IdentifierSet& mailboxSubmenus() {
    static const IdentifierSet submenus{std::string(moveTo), std::string(copyTo),
                                        std::string(goToFavoriteMailbox), std::string(moveToFavoriteMailbox)};
    return submenus;
}

const IdentifierSet& titlesWithUserContent() {
    static const IdentifierSet items{"Mail.menuBar.messageMenu.moveAgain",
                                     "Mail.menuBar.messageMenu.moveToPredictedMailbox", std::string(undo),
                                     "Mail.menuBar.editMenu.redo"};
    return items;
}

bool searchesSubmenu(std::optional<std::string_view> identifier) {
    // An item with no identifier, or one outside Mail's prefix, is not entered. The Flag submenu
    // is entered, while moveTo is refused as a mailbox submenu. The set's transparent comparator
    // lets the view be looked up without building a string.
    return identifier && identifier->starts_with(menuBarPrefix) && !mailboxSubmenus().contains(*identifier);
}

} // namespace kestrova::MailMenuIdentifier
