/*
 * Checks that the update settings name an https feed with a host and hold a public key of the
 * right length. `isConfigured` splits the address with `parseAddress` and decodes the key with
 * `decodeBase64`; both give nothing for text they refuse, which counts as not configured. These
 * are checks of the text alone: no connection is made.
 */
#include "core/updates/UpdateFeed.hpp"

#include <algorithm>
#include <cctype>

namespace kestrova::UpdateFeed {

namespace {

constexpr std::size_t ed25519KeyLength = 32;

bool isSchemeCharacter(char character) {
    return std::isalnum(static_cast<unsigned char>(character)) != 0 || character == '+' || character == '-' ||
           character == '.';
}

/// Blanks and control characters never form part of a URL.
bool formsURLText(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char character) {
        // Without the cast, bytes from 0x80 up would be negative where `char` is signed and would
        // be refused as control characters.
        const auto byte = static_cast<unsigned char>(character);
        return byte <= 0x20 || byte == 0x7F;
    });
}

std::string asciiLowercase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char character) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(character)));
    });
    return lower;
}

/// The host of an authority: without the user part before the last "@" and the port after ":".
std::string hostOf(std::string_view authority) {
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    if (authority.starts_with('[')) {
        // A bracketed host may contain colons, so it ends at the bracket, which is kept:
        // "[a:b]:443" gives "[a:b]". Without a closing bracket, `npos + 1` wraps to 0 and the host
        // is empty.
        return std::string(authority.substr(0, authority.find(']') + 1));
    }
    return std::string(authority.substr(0, authority.find(':')));
}

std::optional<std::uint8_t> base64Value(char character) {
    if (character >= 'A' && character <= 'Z') {
        return static_cast<std::uint8_t>(character - 'A');
    }
    if (character >= 'a' && character <= 'z') {
        return static_cast<std::uint8_t>(character - 'a' + 26);
    }
    if (character >= '0' && character <= '9') {
        return static_cast<std::uint8_t>(character - '0' + 52);
    }
    if (character == '+') {
        return 62;
    }
    if (character == '/') {
        return 63;
    }
    return std::nullopt;
}

} // namespace

std::optional<FeedAddress> parseAddress(std::string_view text) {
    const std::size_t colon = text.find(':');
    // The colon tests come first because they prove the text is not empty before `front` is
    // called.
    if (colon == 0 || colon == std::string_view::npos || !formsURLText(text) ||
        std::isalpha(static_cast<unsigned char>(text.front())) == 0 ||
        !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon), isSchemeCharacter)) {
        return std::nullopt;
    }
    FeedAddress address{std::string(text.substr(0, colon)), ""};
    std::string_view rest = text.substr(colon + 1);
    // Without "//" there is no authority and the host stays empty. Otherwise the authority ends at
    // the first slash, question mark or hash; "user@host:8443" gives "host".
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        address.host = hostOf(rest.substr(0, rest.find_first_of("/?#")));
    }
    return address;
}

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    // At most two "=" are taken off the end; one left among the digits is refused by
    // `base64Value`.
    const std::size_t padding = text.ends_with("==") ? 2 : text.ends_with('=') ? 1 : 0;
    const std::string_view digits = text.substr(0, text.size() - padding);
    std::vector<std::uint8_t> bytes;
    bytes.reserve(digits.size() * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char character : digits) {
        const std::optional<std::uint8_t> value = base64Value(character);
        if (!value) {
            return std::nullopt;
        }
        buffer = (buffer << 6) | *value;
        bits += 6;
        // Once a byte is taken, 0, 2 or 4 bits remain, and the mask keeps just those for the next
        // digit. Four digits make 24 bits and so three bytes.
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(buffer >> bits));
            buffer &= (1u << bits) - 1;
        }
    }
    // Bits left over after the last byte must be zero in the canonical encoding.
    if (buffer != 0) {
        return std::nullopt;
    }
    return bytes;
}

bool isConfigured(const std::optional<std::string>& feedURL, const std::optional<std::string>& publicEDKey) {
    if (!feedURL) {
        return false;
    }
    const std::optional<FeedAddress> address = parseAddress(*feedURL);
    if (!address || address->scheme != "https") {
        return false;
    }
    // The top-level domain "example" is reserved for documentation, so such a host is a
    // placeholder. Host names ignore case, hence the lowering.
    if (address->host.empty() || asciiLowercase(address->host).ends_with(".example")) {
        return false;
    }
    if (!publicEDKey) {
        return false;
    }
    // A 32-byte key takes 44 characters with one "=": 43 digits hold 258 bits, which is 32 bytes
    // and 2 spare bits that must be zero.
    const std::optional<std::vector<std::uint8_t>> key = decodeBase64(*publicEDKey);
    return key && key->size() == ed25519KeyLength;
}

} // namespace kestrova::UpdateFeed
