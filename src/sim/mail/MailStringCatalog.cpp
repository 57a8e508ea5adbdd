/*
 * Holds the simulated Mail's texts and menu titles per language and resolves the gaps between
 * languages. Two sparse maps carry the texts, and one lookup walks from the asked language through
 * its parents to English. `text` and `menuTitle` answer single texts through that lookup. `tables`
 * runs both over the shipped languages once and keeps the result, so its entries agree with the
 * single answers and have the gaps filled in.
 */
#include "sim/mail/MailStringCatalog.hpp"

#include "core/support/RawValues.hpp"

#include <map>

namespace kestrova::sim::MailStringCatalog {

namespace {

using Texts = std::map<std::string, std::string>;

/// Mail's own texts by case, per language; a language lists only where it differs from the
/// language it derives from (Latin American Spanish from Spanish, the others from English).
const std::map<std::string, std::map<MailString, std::string>>& mailTexts() {
    // English has to hold a text for each MailString, since the lookup ends there and a key
    // missing from it comes out empty. The other languages may leave keys out. Latin American
    // Spanish has no `archive`, so it gets "Archivar" from Spanish. Keys fall back one by one:
    // without its own `muteNibTitle` that language would show "Silenciar" there beside "Enmudecer"
    // for `mute`. An entry equal to its parent's, such as the Spanish "Re:", changes no result.
    static const std::map<std::string, std::map<MailString, std::string>> texts{
        {"en",
         {{MailString::archive, "Archive"},
          {MailString::markRead, "Mark as Read"},
          {MailString::markUnread, "Mark as Unread"},
          {MailString::mute, "Mute"},
          {MailString::unmute, "Unmute"},
          {MailString::muteNibTitle, "Mute"},
          {MailString::send, "Send"},
          {MailString::schedule, "Schedule"},
          {MailString::allInboxes, "All Inboxes"},
          {MailString::flagged, "Flagged"},
          {MailString::allSent, "All Sent"},
          {MailString::allDrafts, "All Drafts"},
          {MailString::remindMe, "Remind Me"},
          {MailString::archiveMailbox, "Archive"},
          {MailString::favoritesSection, "Favorites"},
          {MailString::smartMailboxesSection, "Smart Mailboxes"},
          {MailString::inbox, "Inbox"},
          {MailString::replyPrefix, "Re:"},
          {MailString::forwardPrefix, "Fwd:"},
          {MailString::blockSenderNibTitle, "Block Sender"},
          {MailString::blockSender, "Block Sender"},
          {MailString::unblockSender, "Unblock Sender"},
          {MailString::unsubscribeAlertTitle, "Unsubscribe from Mailing List?"},
          {MailString::unsubscribeICloudAlertTitle, "Unsubscribe?"},
          {MailString::unsubscribeButton, "Unsubscribe"}}},
        {"de",
         {{MailString::archive, "Archivieren"},
          {MailString::markRead, "Als gelesen markieren"},
          {MailString::markUnread, "Als ungelesen markieren"},
          {MailString::mute, "Stummschalten"},
          {MailString::unmute, "Stummschaltung aufheben"},
          {MailString::muteNibTitle, "Stummschalten"},
          {MailString::send, "Senden"},
          {MailString::schedule, "Planen"},
          {MailString::allInboxes, "Alle Eingänge"},
          {MailString::flagged, "Markiert"},
          {MailString::allSent, "Alle gesendeten"},
          {MailString::allDrafts, "Alle Entwürfe"},
          {MailString::remindMe, "Erinnern"},
          {MailString::archiveMailbox, "Archiv"},
          {MailString::favoritesSection, "Favoriten"},
          {MailString::smartMailboxesSection, "Intelligente Postfächer"},
          {MailString::inbox, "Eingang"},
          {MailString::replyPrefix, "AW:"},
          {MailString::forwardPrefix, "WG:"},
          {MailString::blockSenderNibTitle, "Absender blockieren"},
          {MailString::blockSender, "Absender blockieren"},
          {MailString::unblockSender, "Absender nicht mehr blockieren"},
          {MailString::unsubscribeAlertTitle, "Von der Mailingliste abmelden?"},
          {MailString::unsubscribeICloudAlertTitle, "Abmelden?"},
          {MailString::unsubscribeButton, "Abmelden"}}},
        {"fr",
         {{MailString::archive, "Archiver"},
          {MailString::markRead, "Marquer comme lu"},
          {MailString::markUnread, "Marquer comme non lu"},
          {MailString::mute, "Ignorer"},
          {MailString::unmute, "Ne plus ignorer"},
          {MailString::muteNibTitle, "Ignorer"},
          {MailString::send, "Envoyer"},
          {MailString::schedule, "Programmer"},
          {MailString::allInboxes, "Toutes les boîtes de réception"},
          {MailString::flagged, "Avec drapeau"},
          {MailString::allSent, "Tous les messages envoyés"},
          {MailString::allDrafts, "Tous les brouillons"},
          {MailString::remindMe, "Me le rappeler"},
          {MailString::archiveMailbox, "Archives"},
          {MailString::favoritesSection, "Favoris"},
          {MailString::smartMailboxesSection, "Boîtes intelligentes"},
          {MailString::inbox, "Réception"},
          {MailString::replyPrefix, "Re :"},
          {MailString::forwardPrefix, "Tr :"},
          {MailString::blockSenderNibTitle, "Bloquer l’expéditeur"},
          {MailString::blockSender, "Bloquer l’expéditeur"},
          {MailString::unblockSender, "Débloquer l’expéditeur"},
          {MailString::unsubscribeAlertTitle, "Se désabonner de la liste de diffusion ?"},
          {MailString::unsubscribeICloudAlertTitle, "Se désabonner ?"},
          {MailString::unsubscribeButton, "Se désabonner"}}},
        {"es",
         {{MailString::archive, "Archivar"},
          {MailString::markRead, "Marcar como leído"},
          {MailString::markUnread, "Marcar como no leído"},
          {MailString::mute, "Silenciar"},
          {MailString::unmute, "Dejar de silenciar"},
          {MailString::muteNibTitle, "Silenciar"},
          {MailString::send, "Enviar"},
          {MailString::schedule, "Programar"},
          {MailString::allInboxes, "Todas las bandejas de entrada"},
          {MailString::flagged, "Marcados"},
          {MailString::allSent, "Todos los enviados"},
          {MailString::allDrafts, "Todos los borradores"},
          {MailString::remindMe, "Recordármelo"},
          {MailString::archiveMailbox, "Archivo"},
          {MailString::favoritesSection, "Favoritos"},
          {MailString::smartMailboxesSection, "Buzones inteligentes"},
          {MailString::inbox, "Entrada"},
          {MailString::replyPrefix, "Re:"},
          {MailString::forwardPrefix, "RV:"},
          {MailString::blockSenderNibTitle, "Bloquear remitente"},
          {MailString::blockSender, "Bloquear remitente"},
          {MailString::unblockSender, "Desbloquear remitente"},
          {MailString::unsubscribeAlertTitle, "¿Darse de baja de la lista de correo?"},
          {MailString::unsubscribeICloudAlertTitle, "¿Darse de baja?"},
          {MailString::unsubscribeButton, "Darse de baja"}}},
        {"es_419",
         {{MailString::markRead, "Marcar como leída"},
          {MailString::markUnread, "Marcar como no leída"},
          {MailString::mute, "Enmudecer"},
          {MailString::unmute, "Dejar de enmudecer"},
          {MailString::muteNibTitle, "Enmudecer"}}},
    };
    return texts;
}

/// Menu titles by identifier, per language, listed as Mail's texts are.
const std::map<std::string, Texts>& menuTitles() {
    // The English entry is also the list of identifiers that `tables` writes out, so a new menu
    // item needs its English title first. A title given in another language alone could be looked
    // up in that language but would not reach the tables. German has no title for
    // `Mail.menuBar.editMenu.redo` and so shows "Redo". Latin American Spanish has no entry here
    // at all and takes its titles from Spanish.
    static const std::map<std::string, Texts> titles{
        {"en",
         {{"Mail.menuBar.mailMenu", "Mail"},
          {"Mail.menuBar.mailMenu.about", "About Mail"},
          {"Mail.menuBar.mailMenu.services", "Services"},
          {"Mail.menuBar.mailMenu.quit", "Quit Mail"},
          {"Mail.menuBar.fileMenu", "File"},
          {"Mail.menuBar.fileMenu.newMessage", "New Message"},
          {"Mail.menuBar.fileMenu.close", "Close"},
          {"Mail.menuBar.editMenu", "Edit"},
          {"Mail.menuBar.editMenu.undo", "Undo"},
          {"Mail.menuBar.editMenu.redo", "Redo"},
          {"Mail.menuBar.editMenu.delete", "Delete"},
          {"Mail.menuBar.editMenu.selectAll", "Select All"},
          {"Mail.menuBar.editMenu.find", "Find"},
          {"Mail.menuBar.editMenu.find.mailboxSearch", "Mailbox Search"},
          {"Mail.menuBar.editMenu.substitutions", "Substitutions"},
          {"Mail.menuBar.editMenu.substitutions.smartQuotes", "Smart Quotes"},
          {"Mail.menuBar.editMenu.substitutions.smartDashes", "Smart Dashes"},
          {"Mail.menuBar.viewMenu", "View"},
          {"Mail.menuBar.viewMenu.sortBy", "Sort By"},
          {"Mail.menuBar.viewMenu.sortBy.date", "Date"},
          {"Mail.menuBar.viewMenu.sortBy.dateSent", "Date Sent"},
          {"Mail.menuBar.viewMenu.sortBy.from", "From"},
          {"Mail.menuBar.viewMenu.sortBy.ascending", "Ascending"},
          {"Mail.menuBar.viewMenu.sortBy.descending", "Descending"},
          {"Mail.menuBar.viewMenu.organizeByConversation", "Organize by Conversation"},
          {"Mail.menuBar.viewMenu.expandAllConversations", "Expand All Conversations"},
          {"Mail.menuBar.viewMenu.collapseAllConversations", "Collapse All Conversations"},
          {"Mail.menuBar.mailboxMenu", "Mailbox"},
          {"Mail.menuBar.mailboxMenu.getNewMail", "Get New Mail"},
          {"Mail.menuBar.mailboxMenu.goToFavoriteMailbox", "Go to Favorite Mailbox"},
          {"Mail.menuBar.mailboxMenu.moveToFavoriteMailbox", "Move to Favorite Mailbox"},
          {"Mail.menuBar.messageMenu", "Message"},
          {"Mail.menuBar.messageMenu.reply", "Reply"},
          {"Mail.menuBar.messageMenu.replyAll", "Reply All"},
          {"Mail.menuBar.messageMenu.forward", "Forward"},
          {"Mail.menuBar.messageMenu.moveToJunk", "Move to Junk"},
          {"Mail.menuBar.messageMenu.flag", "Flag"},
          {"Mail.menuBar.messageMenu.flag.toggleFlag", "Flag"},
          {"Mail.menuBar.messageMenu.flag.red", "Red"},
          {"Mail.menuBar.messageMenu.flag.orange", "Orange"},
          {"Mail.menuBar.messageMenu.flag.yellow", "Yellow"},
          {"Mail.menuBar.messageMenu.flag.green", "Green"},
          {"Mail.menuBar.messageMenu.flag.blue", "Blue"},
          {"Mail.menuBar.messageMenu.flag.purple", "Purple"},
          {"Mail.menuBar.messageMenu.flag.gray", "Gray"},
          {"Mail.menuBar.messageMenu.moveTo", "Move to"},
          {"Mail.menuBar.messageMenu.copyTo", "Copy to"}}},
        {"de",
         {{"Mail.menuBar.fileMenu", "Ablage"},
          {"Mail.menuBar.editMenu", "Bearbeiten"},
          {"Mail.menuBar.viewMenu", "Darstellung"},
          {"Mail.menuBar.mailboxMenu", "Postfach"},
          {"Mail.menuBar.messageMenu", "E-Mail"},
          {"Mail.menuBar.fileMenu.newMessage", "Neue E-Mail"},
          {"Mail.menuBar.editMenu.undo", "Widerrufen"},
          {"Mail.menuBar.editMenu.delete", "Löschen"},
          {"Mail.menuBar.messageMenu.reply", "Antworten"},
          {"Mail.menuBar.messageMenu.forward", "Weiterleiten"},
          {"Mail.menuBar.messageMenu.moveTo", "Bewegen nach"},
          {"Mail.menuBar.messageMenu.copyTo", "Kopieren nach"}}},
        {"fr",
         {{"Mail.menuBar.fileMenu", "Fichier"},
          {"Mail.menuBar.editMenu", "Édition"},
          {"Mail.menuBar.viewMenu", "Présentation"},
          {"Mail.menuBar.mailboxMenu", "BAL"},
          {"Mail.menuBar.messageMenu", "Message"},
          {"Mail.menuBar.fileMenu.newMessage", "Nouveau message"},
          {"Mail.menuBar.editMenu.undo", "Annuler"},
          {"Mail.menuBar.editMenu.delete", "Supprimer"},
          {"Mail.menuBar.messageMenu.reply", "Répondre"},
          {"Mail.menuBar.messageMenu.forward", "Transférer"},
          {"Mail.menuBar.messageMenu.moveTo", "Déplacer vers"},
          {"Mail.menuBar.messageMenu.copyTo", "Copier vers"}}},
        {"es",
         {{"Mail.menuBar.fileMenu", "Archivo"},
          {"Mail.menuBar.editMenu", "Edición"},
          {"Mail.menuBar.viewMenu", "Visualización"},
          {"Mail.menuBar.mailboxMenu", "Buzón"},
          {"Mail.menuBar.messageMenu", "Mensaje"},
          {"Mail.menuBar.fileMenu.newMessage", "Nuevo mensaje"},
          {"Mail.menuBar.editMenu.undo", "Deshacer"},
          {"Mail.menuBar.editMenu.delete", "Eliminar"},
          {"Mail.menuBar.messageMenu.reply", "Responder"},
          {"Mail.menuBar.messageMenu.forward", "Reenviar"},
          {"Mail.menuBar.messageMenu.moveTo", "Trasladar a"},
          {"Mail.menuBar.messageMenu.copyTo", "Copiar en"}}},
    };
    return titles;
}

/// The language a language's missing texts come from.
std::string_view parentLanguage(std::string_view language) {
    // One step up, not the whole chain: es_419 leads to es, and es in turn to en. The match is
    // exact, so a code such as "es_MX" goes straight to English and not to Spanish. Whatever is
    // added here has to reach "en" in the end, as the loop in `lookUp` stops nowhere else without
    // a match.
    return language == "es_419" ? "es" : "en";
}

// Finds the nearest text for a key, starting with the language asked for. For `archive` in es_419
// the first map has no such key, the Spanish one answers "Archivar", and English is not consulted.
// For `markRead` the first map answers at once. The key type is deduced from both the map and the
// key argument, so the two have to agree exactly; a string_view key against a map keyed by
// std::string would not compile.
template <typename Key>
std::string lookUp(const std::map<std::string, std::map<Key, std::string>>& byLanguage, const Key& key,
                   std::string_view language) {
    // The loop has no condition of its own: it ends with a match or after English. `current` views
    // the caller's characters or a string literal, so moving to the parent copies nothing.
    for (std::string_view current = language;; current = parentLanguage(current)) {
        // The map compares std::string keys, which is why the view is turned into a string. A
        // language without a map is no error; the search goes on with its parent.
        const auto texts = byLanguage.find(std::string(current));
        if (texts != byLanguage.end()) {
            if (const auto found = texts->second.find(key); found != texts->second.end()) {
                return found->second;
            }
        }
        // Tested after the English map was searched, so English still gets its turn. Without this
        // exit an unknown key would loop for ever, because English is its own parent. The caller
        // sees an unknown key as an empty string.
        if (current == "en") {
            return {};
        }
    }
}

} // namespace

const std::vector<std::string>& languages() {
    // The languages that get into `tables`. Adding a language to the maps above makes `text` and
    // `menuTitle` answer in it, but it stays out of the tables until it is named here. The reverse
    // also works: a language named here without texts is filled from its parent.
    static const std::vector<std::string> all{"en", "de", "fr", "es", "es_419"};
    return all;
}

std::string text(MailString string, std::string_view language) {
    // An enum key, so the answer is empty only where the English map lacks the case as well.
    return lookUp(mailTexts(), string, language);
}

std::string menuTitle(std::string_view identifier, std::string_view language) {
    // The identifier goes in as a std::string because that is the key type of the title map. It is
    // given without the ".title" ending that `tables` adds, and an identifier unknown in English
    // and in the asked language gives an empty title.
    return lookUp(menuTitles(), std::string(identifier), language);
}

const MailStringTables& tables() {
    // Built on the first call and kept for the rest of the program, so callers can hold on to the
    // reference. The initializer calls functions that keep their maps in local statics too, which
    // puts their construction before their use whatever asks first.
    static const MailStringTables all = [] {
        MailStringTables built;
        built.source = "bundle";
        for (const std::string& language : languages()) {
            for (const MailString string : allCases<MailString>()) {
                // The table and key names come from `key`, not from this catalog. Two cases with
                // the same table and key would share one entry, and the later case's text would
                // replace the earlier one's.
                const MailStringKey& where = key(string);
                // Stores the resolved text, so a reader of the tables needs no fallback of its
                // own: the es_419 entry for `archive` holds the Spanish "Archivar".
                built.tables[where.table][language][where.key] = text(string, language);
            }
            // Goes through the English identifiers for each language, as the other maps list just
            // some of them. The English title itself is unused here; `menuTitle` finds the one for
            // the language.
            for (const auto& [identifier, title] : menuTitles().at("en")) {
                // For `Mail.menuBar.editMenu.undo` in German this stores "Widerrufen" under
                // "Mail.menuBar.editMenu.undo.title" in "MainMenu".
                built.tables["MainMenu"][language][identifier + ".title"] = menuTitle(identifier, language);
            }
        }
        return built;
    }();
    return all;
}

} // namespace kestrova::sim::MailStringCatalog
