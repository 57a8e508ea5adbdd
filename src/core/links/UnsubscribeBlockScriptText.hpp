#pragma once

// The fixed AppleScript through which Unsubscribe & Block asks Mail who sent the selected
// messages, which addresses are the user's own and whom the user has written to. Its only
// insertion is Mail's bundle identifier; addresses travel as handler arguments, never as text.

#include <string>
#include <string_view>

namespace kestrova::UnsubscribeBlockScriptText {

/// The handlers, as the script names them.
inline constexpr std::string_view readSelection = "readSelection";
inline constexpr std::string_view correspondents = "correspondents";
inline constexpr std::string_view selectedSenders = "selectedSenders";

/// The script's text: 47 lines joined by line feeds, without a line feed after the last.
const std::string& source();

} // namespace kestrova::UnsubscribeBlockScriptText
