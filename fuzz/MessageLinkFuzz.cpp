// Outside text as a message link, a Message-ID and a sender text: a link carries only unreserved
// bytes and escapes, a link made of what a link names reads again, and a sender's address holds no
// white space, angle bracket or double quote.

#include "FuzzCheck.hpp"

#include "core/commands/UnsubscribeBlock.hpp"
#include "core/links/MessageLink.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

namespace {

bool isHex(char byte) {
    return std::isxdigit(static_cast<unsigned char>(byte)) != 0;
}

/// Only unreserved bytes and %XX escapes.
bool isEncoded(std::string_view text) {
    for (std::size_t index = 0; index < text.size(); ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if (std::isalnum(byte) != 0 || byte == '-' || byte == '.' || byte == '_' || byte == '~') {
            continue;
        }
        if (byte != '%' || index + 2 >= text.size() || !isHex(text[index + 1]) || !isHex(text[index + 2])) {
            return false;
        }
        index += 2;
    }
    return true;
}

void checkLink(std::string_view messageID) {
    using namespace kestrova;
    const std::string link = MessageLink::link(messageID);
    fuzz::require(link.starts_with(MessageLink::prefix), "a link lacks its prefix");
    fuzz::require(isEncoded(std::string_view(link).substr(MessageLink::prefix.size())),
                  "a link carries a reserved byte");
    if (const auto url = MessageLink::mailURLForMessageID(messageID)) {
        fuzz::require(url->starts_with("message:") && isEncoded(std::string_view(*url).substr(8)),
                      "a Mail URL carries a reserved byte");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);

    checkLink(text);
    if (const auto messageID = MessageLink::messageID(text)) {
        checkLink(*messageID);
        fuzz::require(MessageLink::messageID(MessageLink::link(*messageID)).has_value(),
                      "the link of a linked Message-ID does not read");
    }

    if (const auto sender = UnsubscribeBlock::parse(text)) {
        const std::u32string scalars = text::scalars(sender->address);
        fuzz::require(std::ranges::none_of(scalars,
                                           [](char32_t scalar) {
                                               return text::isWhiteSpace(scalar) || scalar == U'<' ||
                                                      scalar == U'>' || scalar == U'"';
                                           }),
                      "a sender's address holds white space, an angle bracket or a double quote");
        fuzz::require(!sender->address.empty(), "a sender has no address");
    }
    return 0;
}
