/*
 * Builds the text of an AppleScript once and hands out a reference to it that stays valid until
 * the program exits.
 */
#include "core/mail/MessageIdScript.hpp"

#include <fmt/format.h>

namespace kestrova::MessageIdScript {

const std::string& source() {
    // Doubled braces come out as single ones, as AppleScript lists need. The running check
    // precedes the tell block, which could otherwise launch Mail.
    static const std::string text =
        fmt::format("if application id \"{0}\" is not running then error number -600\n"
                    "with timeout of 5 seconds\n"
                    "    tell application id \"{0}\"\n"
                    "        set found to {{}}\n"
                    "        repeat with m in (get selection)\n"
                    "            set end of found to {{message id of m, date received of m}}\n"
                    "        end repeat\n"
                    "        return found\n"
                    "    end tell\n"
                    "end timeout",
                    mailBundleIdentifier);
    return text;
}

} // namespace kestrova::MessageIdScript
