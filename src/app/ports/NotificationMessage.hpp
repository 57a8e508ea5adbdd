#pragma once

// What one process writes to another's notification socket: the notification's name, then each
// text it carries, every one followed by a line break, and an empty line at the end; one message
// per connection. Any process of the user may connect, so the reader takes nothing on trust.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrova::NotificationMessage {

/// The longest name; a name is also a folder's name, so it is short and plain.
inline constexpr std::size_t maxNameSize = 200;
/// The most texts a message carries, and the longest text in bytes.
inline constexpr std::size_t maxTexts = 32;
inline constexpr std::size_t maxTextSize = 4096;
/// The longest message: the name, the texts and every line break.
inline constexpr std::size_t maxSize = maxNameSize + 1 + maxTexts * (maxTextSize + 1) + 1;

/// Whether `name` can be posted: 1 to `maxNameSize` letters, digits, dots, hyphens and underscores,
/// not "." or "..".
bool isValidName(std::string_view name);
/// Whether `character` is a control character (below 0x20, or 0x7F), which no text carries.
bool isControl(char character);
/// Whether `text` can travel: 1 to `maxTextSize` bytes, none of them a control character.
bool isValidText(std::string_view text);

struct Message {
    std::string name;
    std::vector<std::string> texts{};
    bool operator==(const Message&) const = default;
};

/// Whether `message` can be posted: a valid name and at most `maxTexts` valid texts.
bool isValid(const Message& message);

/// The bytes that post `message`, a valid one.
std::string encode(const Message& message);

/// More bytes may complete the message.
struct Incomplete {
    bool operator==(const Incomplete&) const = default;
};
/// The bytes are no message: too long, a name or text that is not valid, too many texts, or
/// bytes after the end.
struct Damaged {
    bool operator==(const Damaged&) const = default;
};
using Reading = std::variant<Incomplete, Damaged, Message>;

/// The message that `bytes`, all received on one connection so far, post.
[[nodiscard]] Reading read(std::string_view bytes);

} // namespace kestrova::NotificationMessage
