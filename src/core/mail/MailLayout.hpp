#pragma once

#include <string_view>

namespace kestrova::MailLayout {

/// The identifier of Mail's mailbox sidebar outline.
inline constexpr std::string_view sidebarIdentifier = "MailboxesOutlineView";
/// The identifier of the element that holds a shown message.
inline constexpr std::string_view readingPaneContainerIdentifier = "_MAIL_MESSAGE_CONTENT";
/// How many levels below a window the readers look for the reading pane's container and web area.
inline constexpr int readingPaneSearchDepth = 10;

} // namespace kestrova::MailLayout
