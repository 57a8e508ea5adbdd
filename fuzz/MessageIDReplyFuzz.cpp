// The reply to the Message-ID script comes from Mail: any tree of descriptors decodes to a
// failure or to one message per item, each with the identifier the item held, without crashing.

#include "AppleEventInput.hpp"
#include "FuzzCheck.hpp"
#include "engine/mail/MessageIDSource.hpp"

#include <cstdint>
#include <string>

using kestrova::platform::AppleEventDescriptor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    kestrova::fuzz::AppleEventInput input(bytes, size);
    const AppleEventDescriptor reply = input.descriptor();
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
