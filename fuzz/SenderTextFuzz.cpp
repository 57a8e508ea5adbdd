// Sender texts come from strangers' mail: they parse into an address that holds no white space,
// angle bracket or double quote, or into nothing.

#include "FuzzCheck.hpp"
#include "core/commands/UnsubscribeBlock.hpp"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    if (const auto sender = UnsubscribeBlock::parse(text)) {
        fuzz::require(UnsubscribeBlock::isAddress(sender->address), "a parsed address is no address");
        fuzz::require(sender->address.find_first_of(" \t\r\n<>\"") == std::string::npos,
                      "a parsed address holds a forbidden character");
        fuzz::require(UnsubscribeBlock::parse(sender->address) ==
                          UnsubscribeBlock::Sender(sender->address, std::nullopt),
                      "a parsed address does not parse as itself");
    }
    return 0;
}
