// Any process of the user may connect to a notification socket and write anything: the bytes
// read as a valid message, as damaged, or as the start of a message no longer than the longest,
// and a message read is exactly what posting it writes.

#include "FuzzCheck.hpp"
#include "app/ports/NotificationMessage.hpp"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const NotificationMessage::Reading reading = NotificationMessage::read(input);
    if (const auto* message = std::get_if<NotificationMessage::Message>(&reading)) {
        fuzz::require(NotificationMessage::isValid(*message), "a message holds what cannot be posted");
        fuzz::require(NotificationMessage::encode(*message) == input, "a message is not what posting writes");
    } else if (std::holds_alternative<NotificationMessage::Incomplete>(reading)) {
        fuzz::require(input.size() < NotificationMessage::maxSize, "a message waits for more without end");
    }
    return 0;
}
