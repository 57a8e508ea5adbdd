/*
 * Checks, writes and reads the line-based message that carries a notification between processes.
 * The same name and text rules serve the sender's check and the reader, so a message that passes
 * `isValid` also survives encoding and reading. The line break can be the separator because no
 * valid name or text contains one.
 */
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

bool isControl(char character) {
    // Plain `char` may be signed; without the cast, UTF-8 bytes from 0x80 up could compare as
    // negative and be taken for control characters.
    const auto byte = static_cast<unsigned char>(character);
    return byte < 0x20 || byte == 0x7F;
}

bool isValidName(std::string_view name) {
    // Both dot names pass the character test, yet as folder names they mean the current and the
    // parent folder.
    return !name.empty() && name.size() <= maxNameSize && name != "." && name != ".." &&
           std::all_of(name.begin(), name.end(), isNameCharacter);
}

bool isValidText(std::string_view text) {
    return !text.empty() && text.size() <= maxTextSize && std::none_of(text.begin(), text.end(), isControl);
}

bool isValid(const Message& message) {
    return isValidName(message.name) && message.texts.size() <= maxTexts &&
           std::all_of(message.texts.begin(), message.texts.end(),
                       [](const std::string& text) { return isValidText(text); });
}

// Name "a.b" with texts "x" and "y" becomes "a.b\nx\ny\n\n". An empty text would end the message
// early, hence the demand for a valid one.
std::string encode(const Message& message) {
    std::string bytes = message.name + end;
    for (const std::string& text : message.texts) {
        bytes += text + end;
    }
    return bytes + end;
}

// Line by line: the name, the texts, then the empty line that ends the message. A line still
// being received is judged only by its length and by how many texts came before it.
Reading read(std::string_view bytes) {
    // No state is kept between calls: each starts again at the first byte.
    Message message;
    bool named = false;
    while (!bytes.empty()) {
        const std::size_t found = bytes.find(end);
        const std::string_view line = bytes.substr(0, found);
        const std::size_t longest = named ? maxTextSize : maxNameSize;
        if (found == std::string_view::npos) {
            // At least one byte of the line is here, so after the last allowed text it can no
            // longer be the empty closing line.
            return line.size() > longest || (named && message.texts.size() == maxTexts)
                       ? Reading{Damaged{}}
                       : Reading{Incomplete{}};
        }
        bytes.remove_prefix(found + 1);
        if (!named) {
            if (!isValidName(line)) {
                return Damaged{};
            }
            message.name = std::string(line);
            named = true;
        } else if (line.empty()) {
            return bytes.empty() ? Reading{std::move(message)} : Reading{Damaged{}};
        } else if (message.texts.size() == maxTexts || !isValidText(line)) {
            return Damaged{};
        } else {
            message.texts.emplace_back(line);
        }
    }
    // Every line so far was whole, but the closing empty one has not come; no bytes at all also
    // ends here.
    return Incomplete{};
}

} // namespace kestrova::NotificationMessage
