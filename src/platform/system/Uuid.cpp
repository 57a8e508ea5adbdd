/*
 * Makes a UUID from 16 kernel random bytes, marks version and variant in them and writes them as
 * hexadecimal text.
 */
#include "platform/system/Uuid.hpp"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <sys/random.h>

namespace kestrova::platform {
namespace {

using Bytes = std::array<std::uint8_t, 16>;

// getrandom may be interrupted or deliver fewer bytes than asked, so the loop goes on from what is
// filled. After false the bytes may be partly filled and must be dropped.
bool fillRandom(Bytes& bytes) {
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

} // namespace

std::optional<std::string> newUuid() {
    Bytes bytes{};
    if (!fillRandom(bytes)) {
        return std::nullopt;
    }
    // The low four bits stay random: 0xAB becomes 0x4B.
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40); // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80); // RFC 4122 variant
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        // Hyphens before these bytes group the digits as 8-4-4-4-12.
        if (index == 4 || index == 6 || index == 8 || index == 10) {
            text.push_back('-');
        }
        text.push_back(digits[bytes[index] >> 4]);
        text.push_back(digits[bytes[index] & 0x0F]);
    }
    return text;
}

} // namespace kestrova::platform
