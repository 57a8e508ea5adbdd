// Any process of the user may connect to a notification socket and write anything: the bytes
// read as a valid name, as damaged, or as the start of a message, and a name read is exactly what
// posting it writes.

#include "FuzzCheck.hpp"
#include "app/ports/NotificationMessage.hpp"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const NotificationMessage::Reading reading = NotificationMessage::read(input);
    if (const std::string* name = std::get_if<std::string>(&reading)) {
        fuzz::require(NotificationMessage::isValidName(*name), "a message names what cannot be posted");
        fuzz::require(NotificationMessage::encode(*name) == input, "a message is not what posting writes");
    } else if (std::holds_alternative<NotificationMessage::Incomplete>(reading)) {
        fuzz::require(input.size() <= NotificationMessage::maxNameSize &&
                          input.find('\n') == std::string_view::npos,
                      "a message waits for more without end");
    }
    return 0;
}
