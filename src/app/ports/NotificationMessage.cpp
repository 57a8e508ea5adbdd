#include "app/ports/NotificationMessage.hpp"

#include <algorithm>

namespace kestrova::NotificationMessage {

namespace {

constexpr char end = '\n';

bool isNameCharacter(char character) {
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z') ||
           (character >= '0' && character <= '9') || character == '.' || character == '-' || character == '_';
}

} // namespace

bool isValidName(std::string_view name) {
    return !name.empty() && name.size() <= maxNameSize && name != "." && name != ".." &&
           std::all_of(name.begin(), name.end(), isNameCharacter);
}

std::string encode(std::string_view name) {
    return std::string(name) + end;
}

Reading read(std::string_view bytes) {
    const std::size_t found = bytes.find(end);
    if (found == std::string_view::npos) {
        return bytes.size() > maxNameSize ? Reading{Damaged{}} : Reading{Incomplete{}};
    }
    const std::string_view name = bytes.substr(0, found);
    if (found + 1 != bytes.size() || !isValidName(name)) {
        return Damaged{};
    }
    return std::string(name);
}

} // namespace kestrova::NotificationMessage
