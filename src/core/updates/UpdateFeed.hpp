#pragma once

// Whether the bundle's update feed is configured well enough to start the updater: an https
// address on a real host, and an Ed25519 public key to check every update's signature with.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::UpdateFeed {

/// Checked in order: the address forms a URL, its scheme is exactly "https", it has a host that
/// does not end in ".example", and the key is strict Base64 of exactly 32 bytes.
bool isConfigured(const std::optional<std::string>& feedURL, const std::optional<std::string>& publicEDKey);

/// The host of an absolute "scheme://" address; nothing when the text forms no such URL.
struct FeedAddress {
    std::string scheme;
    std::string host;
};
std::optional<FeedAddress> parseAddress(std::string_view text);

/// Standard Base64 with its padding and nothing else (no line breaks, no blanks).
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);

} // namespace kestrova::UpdateFeed
