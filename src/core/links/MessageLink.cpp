/*
 * Turns Message-IDs into links and Mail URLs, and links back into Message-IDs. Both directions
 * pass IDs through `normalized`, so "<a@b>" and "a@b" make the same link, and `encode` then
 * escapes the ID. For a copy, `copy` sorts out failed reads, lets `messageIDs` choose the IDs and
 * hands them to `links`. For opening, `messageID` checks and decodes a link, and `mailURLFromLink`
 * builds the Mail URL from the result.
 */
#include "core/links/MessageLink.hpp"

#include "core/support/Text.hpp"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <numeric>
#include <set>

namespace kestrova::MessageLink {
namespace {

/// The unreserved characters of URLs: the only bytes a link or Mail URL carries unencoded.
const std::array<bool, 256>& unreserved() {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> bytes{};
        constexpr std::string_view characters =
            "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
        for (const char byte : characters) {
            // `char` may be signed, so the cast keeps the index within 0 to 255.
            bytes[static_cast<unsigned char>(byte)] = true;
        }
        return bytes;
    }();
    return table;
}

// Works byte by byte, so "@" becomes "%40" and the two UTF-8 bytes of "é" become "%C3%A9".
std::string encode(std::string_view text) {
    std::string encoded;
    encoded.reserve(text.size());
    for (const char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        if (unreserved()[value]) {
            encoded += byte;
        } else {
            encoded += fmt::format("%{:02X}", value);
        }
    }
    return encoded;
}

std::optional<int> hexValue(char digit) {
    if (digit >= '0' && digit <= '9') {
        return digit - '0';
    }
    if (digit >= 'A' && digit <= 'F') {
        return digit - 'A' + 10;
    }
    if (digit >= 'a' && digit <= 'f') {
        return digit - 'a' + 10;
    }
    return std::nullopt;
}

bool isControl(char32_t scalar) {
    return scalar < 0x20 || scalar == 0x7F;
}

/// Nothing for a broken escape, broken UTF-8 or a control character. "+" stays a plus sign.
std::optional<std::string> decode(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            decoded += text[index];
            continue;
        }
        // An escape takes three bytes: in "a%4" only 3 - 1 = 2 are left, so it is refused before
        // the digits are read.
        if (text.size() - index < 3) {
            return std::nullopt;
        }
        const auto high = hexValue(text[index + 1]);
        const auto low = hexValue(text[index + 2]);
        if (!high || !low) {
            return std::nullopt;
        }
        // "%3C" gives 3 * 16 + 12 = 60, the byte of "<". The index then skips both digits, and the
        // loop steps past the percent sign.
        decoded += static_cast<char>(*high * 16 + *low);
        index += 2;
    }
    // Checked after the loop because one character can span several escapes, and "%0A" becomes a
    // control character only once decoded.
    if (!text::isValidUtf8(decoded) || std::ranges::any_of(text::scalars(decoded), isControl)) {
        return std::nullopt;
    }
    return decoded;
}

/// Trimmed, without one pair of surrounding angle brackets, trimmed again.
std::string normalized(std::string_view messageID) {
    const std::string trimmed = text::trimmingWhiteSpace(messageID);
    const std::vector<std::string> characters = text::characters(trimmed);
    // The size test comes first because `front` and `back` need a non-empty list. Each bracket is
    // one byte, so cutting two bytes removes exactly the pair.
    if (characters.size() > 1 && characters.front() == "<" && characters.back() == ">") {
        return text::trimmingWhiteSpace(std::string_view(trimmed).substr(1, trimmed.size() - 2));
    }
    return trimmed;
}

std::string linkOfNormalized(std::string_view messageID) {
    return std::string(prefix) + encode(messageID);
}

/// The message that stands for a conversation: the newest; on a tie, or without dates, the
/// earlier one.
const SelectedMessage& newest(const std::vector<SelectedMessage>& messages) {
    // The list must not be empty; `messageIDs` calls this only with two or more messages.
    const SelectedMessage* candidate = &messages.front();
    for (const SelectedMessage& message : messages) {
        // A dated message replaces an undated candidate, and the strict comparison keeps the
        // earlier of two equal dates.
        if (message.dateReceived &&
            (!candidate->dateReceived || *message.dateReceived > *candidate->dateReceived)) {
            candidate = &message;
        }
    }
    return *candidate;
}

} // namespace

std::string link(std::string_view messageID) {
    return linkOfNormalized(normalized(messageID));
}

std::vector<std::string> links(const std::vector<std::string>& messageIDs) {
    std::vector<std::string> result;
    std::set<std::string> taken;
    for (const std::string& messageID : messageIDs) {
        std::string id = normalized(messageID);
        // Repeats are found after normalising, so "<a@b>" and "a@b" yield one link, at the place
        // of the first.
        if (!id.empty() && taken.insert(id).second) {
            result.push_back(linkOfNormalized(id));
        }
    }
    return result;
}

std::string text(const std::vector<std::string>& messageIDs) {
    return fmt::to_string(fmt::join(links(messageIDs), "\n"));
}

std::optional<std::string> messageID(std::string_view link) {
    const std::vector<std::string> characters = text::characters(link);
    const std::size_t prefixLength = prefix.size();
    // Something must follow the prefix; this also guarantees enough characters for building `head`
    // below.
    if (characters.size() <= prefixLength) {
        return std::nullopt;
    }
    const std::string head = std::accumulate(
        characters.begin(), characters.begin() + static_cast<std::ptrdiff_t>(prefixLength), std::string());
    if (text::lowercased(head) != prefix) {
        return std::nullopt;
    }
    // Cuts by the byte length of the link's own head, taken before lowercasing.
    std::string_view rest = link.substr(head.size());
    // The cut comes before decoding, so an escaped "%3F" stays part of the ID. Without either mark
    // the whole rest is kept.
    rest = rest.substr(0, rest.find_first_of("?#"));
    // `encode` writes a slash as "%2F", so a bare one cannot come from a link made here.
    if (rest.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    const auto decoded = decode(rest);
    if (!decoded) {
        return std::nullopt;
    }
    std::string id = normalized(*decoded);
    if (id.empty()) {
        return std::nullopt;
    }
    return id;
}

std::optional<std::string> mailURLForMessageID(std::string_view messageID) {
    const std::string id = normalized(messageID);
    if (id.empty()) {
        return std::nullopt;
    }
    // The angle brackets that `normalized` took off go back on, already encoded.
    return "message:%3C" + encode(id) + "%3E";
}

std::optional<std::string> mailURLFromLink(std::string_view link) {
    const auto id = messageID(link);
    return id ? mailURLForMessageID(*id) : std::nullopt;
}

std::vector<std::string> messageIDs(const std::vector<SelectedMessage>& toCopy,
                                    std::optional<int> selectedRowCount) {
    // Three messages read for one row give one ID; an unknown row count fails this test, so all
    // three are kept.
    if (toCopy.size() >= 2 && selectedRowCount == 1) {
        return {newest(toCopy).messageID};
    }
    std::vector<std::string> ids;
    ids.reserve(toCopy.size());
    for (const SelectedMessage& message : toCopy) {
        ids.push_back(message.messageID);
    }
    return ids;
}

MessageLinkCopy copy(const MessageIDRead& read, std::optional<int> selectedRowCount) {
    if (read.as<MessageIDRead::AutomationDenied>()) {
        return MessageLinkCopy::failed(FailureToast::automationDenied());
    }
    if (read.as<MessageIDRead::MailNotRunning>()) {
        return MessageLinkCopy::failed(FailureToast::openMailFirst());
    }
    // Only messages or a plain failure are left here, and the failure gives null.
    const auto* messages = read.as<MessageIDRead::Messages>();
    if (!messages) {
        return MessageLinkCopy::failed();
    }
    const std::vector<std::string> chosen = messageIDs(messages->messages, selectedRowCount);
    if (chosen.empty()) {
        return MessageLinkCopy::failed(FailureToast::selectMessageFirst());
    }
    const std::vector<std::string> made = links(chosen);
    // Messages were selected, but each ID was empty once normalised, so the failure differs from
    // an empty selection.
    if (made.empty()) {
        return MessageLinkCopy::failed();
    }
    // The count is taken after repeats are dropped, so it equals the number of copied lines.
    return MessageLinkCopy::copy(fmt::to_string(fmt::join(made, "\n")), static_cast<int>(made.size()));
}

std::string copiedToast(int count) {
    return copiedLinksText(count);
}

} // namespace kestrova::MessageLink
