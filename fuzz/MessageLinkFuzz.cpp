// Message links arrive from any page or program that opens a URL, and Message-IDs from Mail: a
// link reads as a clean Message-ID or as nothing, and every link and Mail URL made holds only
// unreserved bytes and "%XX" triplets.

#include "FuzzCheck.hpp"
#include "core/links/MessageLink.hpp"
#include "core/support/Text.hpp"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

using namespace kestrova;

bool isEncoded(std::string_view text) {
    static constexpr std::string_view unreserved =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    static constexpr std::string_view hexDigits = "0123456789ABCDEF";
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            if (unreserved.find(text[index]) == std::string_view::npos) {
                return false;
            }
        } else if (text.size() - index < 3 || hexDigits.find(text[index + 1]) == std::string_view::npos ||
                   hexDigits.find(text[index + 2]) == std::string_view::npos) {
            return false;
        } else {
            index += 2;
        }
    }
    return true;
}

bool isControl(char32_t scalar) {
    return scalar < 0x20 || scalar == 0x7F;
}

void checkLink(std::string_view link) {
    const auto id = MessageLink::messageID(link);
    const auto url = MessageLink::mailURLFromLink(link);
    if (!id) {
        fuzz::require(!url, "a link without a Message-ID gave a Mail URL");
        return;
    }
    fuzz::require(!id->empty(), "a link gave an empty Message-ID");
    fuzz::require(text::isValidUtf8(*id), "a link gave a Message-ID of broken UTF-8");
    fuzz::require(std::ranges::none_of(text::scalars(*id), isControl), "a link gave a control character");
    // An ID that is itself bracketed loses those brackets on its way to the Mail URL as well, so
    // "<>" gives no URL.
    if (url) {
        fuzz::require(url->starts_with("message:%3C") && url->ends_with("%3E") &&
                          isEncoded(std::string_view(*url).substr(std::string_view("message:").size())),
                      "a Mail URL holds a raw byte");
    }
}

void checkMessageID(std::string_view messageID) {
    const std::string link = MessageLink::link(messageID);
    fuzz::require(link.starts_with(MessageLink::prefix) &&
                      isEncoded(std::string_view(link).substr(MessageLink::prefix.size())),
                  "a link holds a raw byte");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    checkLink(input);
    checkLink(std::string(MessageLink::prefix) + std::string(input));
    checkMessageID(input);
    return 0;
}
