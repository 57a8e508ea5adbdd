// The reply to the Message-ID script comes from Mail: any tree of descriptors decodes to a
// failure or to one message per item, each with the identifier the item held, without crashing.

#include "FuzzCheck.hpp"
#include "engine/mail/MessageIDSource.hpp"

#include <array>
#include <cstdint>
#include <string>

namespace {

using kestrova::platform::AppleEventDate;
using kestrova::platform::AppleEventDescriptor;

/// Reads a descriptor tree from the input, one byte choosing each node's type and value.
class Reader {
public:
    Reader(const std::uint8_t* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    AppleEventDescriptor descriptor(int depth) {
        static const std::array<std::string, 6> types{"list", "utxt", "TEXT", "utf8", "ldt ", "long"};
        const std::uint8_t choice = next();
        AppleEventDescriptor made{types[choice % types.size()]};
        switch ((choice / types.size()) % 4) {
        case 0:
            break;
        case 1:
            made.value = text();
            break;
        case 2:
            made.value = AppleEventDate{static_cast<double>(next()) * 86400.0};
            break;
        default:
            if (depth < 4) {
                AppleEventDescriptor::List items;
                for (std::uint8_t count = next() % 8; count > 0 && !atEnd(); --count) {
                    items.push_back(descriptor(depth + 1));
                }
                made.value = std::move(items);
            }
        }
        return made;
    }

private:
    bool atEnd() const { return offset_ >= size_; }
    std::uint8_t next() { return atEnd() ? 0 : bytes_[offset_++]; }
    std::string text() {
        std::string made;
        for (std::uint8_t length = next() % 16; length > 0 && !atEnd(); --length) {
            made.push_back(static_cast<char>(next()));
        }
        return made;
    }

    const std::uint8_t* bytes_;
    std::size_t size_;
    std::size_t offset_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Reader reader(bytes, size);
    const AppleEventDescriptor reply = reader.descriptor(0);
    const kestrova::MessageIDRead read = kestrova::AppleScriptMessageIDSource::read(reply);
    if (const auto* messages = read.as<kestrova::MessageIDRead::Messages>()) {
        const auto& items = std::get<AppleEventDescriptor::List>(reply.value);
        kestrova::fuzz::require(messages->messages.size() == items.size(), "a message was lost or made up");
        for (std::size_t index = 0; index < items.size(); ++index) {
            const auto& first = std::get<AppleEventDescriptor::List>(items[index].value).front();
            kestrova::fuzz::require(messages->messages[index].messageID == std::get<std::string>(first.value),
                                    "an identifier changed on its way");
        }
    } else {
        kestrova::fuzz::require(read == kestrova::MessageIDRead::failed(), "a reply read as something else");
    }
    return 0;
}
