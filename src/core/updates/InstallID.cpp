/*
 * Keeps a random identifier for the installation and converts it between text and bytes.
 * `InstallID::current` asks the preferences first and accepts only text that `Uuid::parse` can
 * read; otherwise it makes an identifier, stores it and returns that same text. Lookup, storage
 * and generation are passed in by the caller.
 */
#include "core/updates/InstallID.hpp"

#include <cstddef>

namespace kestrova {

namespace {

constexpr std::array<std::size_t, 4> hyphenPositions{8, 13, 18, 23};
constexpr std::size_t canonicalLength = 36;

std::optional<std::uint8_t> hexDigit(char character) {
    if (character >= '0' && character <= '9') {
        return static_cast<std::uint8_t>(character - '0');
    }
    if (character >= 'a' && character <= 'f') {
        return static_cast<std::uint8_t>(character - 'a' + 10);
    }
    if (character >= 'A' && character <= 'F') {
        return static_cast<std::uint8_t>(character - 'A' + 10);
    }
    return std::nullopt;
}

bool isHyphenPosition(std::size_t index) {
    for (const std::size_t position : hyphenPositions) {
        if (index == position) {
            return true;
        }
    }
    return false;
}

} // namespace

std::optional<Uuid> Uuid::parse(std::string_view text) {
    if (text.size() != canonicalLength) {
        return std::nullopt;
    }
    Uuid uuid;
    // Counts digits only, while `index` also counts hyphens: 36 characters less 4 hyphens leave 32
    // digits, so `nibble / 2` stays within the 16 bytes.
    std::size_t nibble = 0;
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (isHyphenPosition(index)) {
            if (text[index] != '-') {
                return std::nullopt;
            }
            continue;
        }
        const std::optional<std::uint8_t> digit = hexDigit(text[index]);
        if (!digit) {
            return std::nullopt;
        }
        std::uint8_t& byte = uuid.bytes[nibble / 2];
        // The first digit of a pair sets the upper half, the second fills the lower: "a7" gives
        // 0xA0, then 0xA7.
        byte = static_cast<std::uint8_t>(nibble % 2 == 0 ? *digit << 4 : byte | *digit);
        ++nibble;
    }
    return uuid;
}

Uuid Uuid::random(const std::array<std::uint8_t, 16>& randomBytes) {
    Uuid uuid{randomBytes};
    // The upper half of byte 6 holds the version and the top two bits of byte 8 the variant, so
    // 0xFF becomes 0x4F and 0xBF. The other 122 bits stay as given.
    uuid.bytes[6] = static_cast<std::uint8_t>((uuid.bytes[6] & 0x0F) | 0x40);
    uuid.bytes[8] = static_cast<std::uint8_t>((uuid.bytes[8] & 0x3F) | 0x80);
    return uuid;
}

std::string Uuid::text() const {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(canonicalLength);
    for (std::size_t index = 0; index < bytes.size(); ++index) {
        // Positions refer to the finished text: after four bytes its length is 8 and a hyphen goes
        // in; two more bytes bring it to 13.
        if (isHyphenPosition(text.size())) {
            text += '-';
        }
        text += digits[bytes[index] >> 4];
        text += digits[bytes[index] & 0x0F];
    }
    return text;
}

std::string InstallID::current(const PreferenceLookup& preferences, const Store& store, const Make& make) {
    if (const std::optional<PropertyList> stored = preferences(key)) {
        if (const std::string* text = stored->string()) {
            if (const std::optional<Uuid> uuid = Uuid::parse(*text)) {
                return uuid->text();
            }
        }
    }
    const std::string made = make().text();
    store(key, made);
    return made;
}

} // namespace kestrova
