/*
 * Supplies the AppleScript whose handlers query Mail. readSelection raises error -600 rather than
 * let the tell block launch Mail, then returns the senders, the accounts' own addresses and the
 * number of selected mailboxes, in that order. correspondents collects the To and Cc addresses of
 * mail sent in the last 730 days and returns those found in `wanted`, each once. selectedSenders
 * reads the senders alone, under a shorter timeout than readSelection's.
 */
#include "core/links/UnsubscribeBlockScriptText.hpp"

#include "core/mail/MessageIdScript.hpp"

#include <fmt/format.h>

namespace kestrova::UnsubscribeBlockScriptText {

const std::string& source() {
    // Formatted on the first call and kept, so the returned reference stays valid. {0} becomes
    // Mail's bundle identifier, and doubled braces come out single: `{{}}` turns into
    // AppleScript's empty list `{}`. Any literal brace added to the script must be doubled too, or
    // fmt reads it as a field.
    static const std::string text = fmt::format(
        "on readSelection()\n"
        "    if application id \"{0}\" is not running then error number -600\n"
        "    with timeout of 5 seconds\n"
        "        tell application id \"{0}\"\n"
        "            set v to front message viewer\n"
        "            set picked to selected messages of v\n"
        "            set senders to {{}}\n"
        "            repeat with m in picked\n"
        "                set end of senders to (sender of m)\n"
        "            end repeat\n"
        "            set mine to email addresses of every account\n"
        "            set boxes to count of (get selected mailboxes of v)\n"
        "            return {{senders, mine, boxes}}\n"
        "        end tell\n"
        "    end timeout\n"
        "end readSelection\n"
        "\n"
        "on correspondents(wanted)\n"
        "    with timeout of 3 seconds\n"
        "        tell application id \"{0}\"\n"
        "            set cutoff to (current date) - (730 * days)\n"
        "            set recent to a reference to (messages of sent mailbox whose date sent > cutoff)\n"
        "            set tos to address of every to recipient of recent\n"
        "            set ccs to address of every cc recipient of recent\n"
        "        end tell\n"
        "    end timeout\n"
        "    set found to {{}}\n"
        "    repeat with addrs in (tos & ccs)\n"
        "        repeat with a in addrs\n"
        "            set s to a as text\n"
        "            if wanted contains {{s}} and found does not contain {{s}} then set end of found to s\n"
        "        end repeat\n"
        "    end repeat\n"
        "    return found\n"
        "end correspondents\n"
        "\n"
        "on selectedSenders()\n"
        "    with timeout of 3 seconds\n"
        "        tell application id \"{0}\"\n"
        "            set senders to {{}}\n"
        "            repeat with m in (get selected messages of front message viewer)\n"
        "                set end of senders to (sender of m)\n"
        "            end repeat\n"
        "            return senders\n"
        "        end tell\n"
        "    end timeout\n"
        "end selectedSenders",
        MessageIdScript::mailBundleIdentifier);
    return text;
}

} // namespace kestrova::UnsubscribeBlockScriptText
