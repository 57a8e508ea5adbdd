#pragma once

// A message link names one Mail message by its Message-ID, in Kestrova's own URL scheme, so that
// a pasted link opens the message in Mail later. Links arrive from any page or program, so
// everything read from one is checked, and a Message-ID reaches a URL only percent-encoded.

#include "core/links/MessageIDRead.hpp"
#include "core/links/MessageLinkCopy.hpp"
#include "core/links/SelectedMessage.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::MessageLink {

inline constexpr std::string_view prefix = "kestrova://message/";

inline constexpr std::string_view commandTitle = "Copy Message Link";
inline constexpr std::string_view cantOpenLinkToast = "Can't open link";
inline constexpr std::string_view cantOpenMessageToast = "Can't open message";
inline constexpr std::string_view automationDeniedToast =
    "Allow Kestrova to control Mail in System Settings › Privacy & Security › Automation";
inline constexpr std::string_view openMailFirstToast = "Open Mail first";

/// The link of one Message-ID: the prefix and the encoded, normalised ID. An empty ID gives the
/// bare prefix.
std::string link(std::string_view messageID);
/// The links of several IDs, in order, without empty IDs and without repeats.
std::vector<std::string> links(const std::vector<std::string>& messageIDs);
/// The links joined by line feeds.
std::string text(const std::vector<std::string>& messageIDs);

/// The Message-ID a link names; nothing when the text is no valid link. The scheme and host are
/// matched in any letter case, a query or fragment is ignored, and an ID that decodes to broken
/// UTF-8 or holds a control character is refused.
std::optional<std::string> messageID(std::string_view link);

/// The URL by which Mail opens the message, "message:%3C…%3E"; nothing for an empty ID.
std::optional<std::string> mailURLForMessageID(std::string_view messageID);
/// The Mail URL of the message a link names; nothing when the link is invalid.
std::optional<std::string> mailURLFromLink(std::string_view link);

/// Which Message-IDs one copy links: all read messages, unless two or more were read for exactly
/// one selected row (a conversation), when only the newest counts.
std::vector<std::string> messageIDs(const std::vector<SelectedMessage>& toCopy,
                                    std::optional<int> selectedRowCount);

/// The whole decision of one Copy Message Link, from what was read to what is copied or shown.
MessageLinkCopy copy(const MessageIDRead& read, std::optional<int> selectedRowCount);

/// "Copied link", or "Copied 3 links".
std::string copiedToast(int count);

} // namespace kestrova::MessageLink
