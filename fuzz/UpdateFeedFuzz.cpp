// The update feed's parameters from the bundle: the first line is the feed's address, the rest the
// public key. The updater starts only for an https address on a host that is no example one and a
// key of exactly 32 bytes; an address read has a scheme and a host of URL characters alone, and a
// key decoded is the one strict Base64 spelling of its bytes.

#include "FuzzCheck.hpp"
#include "core/updates/UpdateFeed.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string base64(const std::vector<std::uint8_t>& bytes) {
    static constexpr std::string_view digits =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - at);
        std::uint32_t group = 0;
        for (std::size_t index = 0; index < 3; ++index) {
            group = (group << 8) | (index < count ? bytes[at + index] : 0u);
        }
        for (std::size_t index = 0; index < 4; ++index) {
            text.push_back(index <= count ? digits[(group >> (18 - 6 * index)) & 0x3F] : '=');
        }
    }
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const std::size_t lineEnd = input.find('\n');
    const std::string address(input.substr(0, lineEnd));
    const std::optional<std::string> key = lineEnd == std::string_view::npos
                                               ? std::nullopt
                                               : std::optional(std::string(input.substr(lineEnd + 1)));

    const auto parsed = UpdateFeed::parseAddress(address);
    if (parsed) {
        fuzz::require(!parsed->scheme.empty() && address.starts_with(parsed->scheme + ":"),
                      "a scheme not the address's");
        fuzz::require(std::none_of(parsed->host.begin(), parsed->host.end(),
                                   [](char character) {
                                       const auto byte = static_cast<unsigned char>(character);
                                       return byte <= 0x20 || byte == 0x7F || character == '/' ||
                                              character == '?' || character == '#' || character == '@';
                                   }),
                      "a host holding what no host holds");
    }
    const auto decoded = key ? UpdateFeed::decodeBase64(*key) : std::nullopt;
    if (decoded) {
        fuzz::require(base64(*decoded) == *key, "a key that is not the strict spelling of its bytes");
    }
    if (UpdateFeed::isConfigured(address, key)) {
        fuzz::require(parsed && parsed->scheme == "https" && !parsed->host.empty(),
                      "a feed that is not https");
        fuzz::require(decoded && decoded->size() == 32, "a key that is not 32 bytes");
    }
    return 0;
}
