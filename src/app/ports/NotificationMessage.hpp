#pragma once

// What one process writes to another's notification socket: the notification's name and a line
// break, one message per connection. Any process of the user may connect, so the reader takes
// nothing on trust.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

namespace kestrova::NotificationMessage {

/// The longest name; a name is also a folder's name, so it is short and plain.
inline constexpr std::size_t maxNameSize = 200;

/// Whether `name` can be posted: 1 to `maxNameSize` letters, digits, dots, hyphens and underscores,
/// not "." or "..".
bool isValidName(std::string_view name);

/// The bytes that post `name`, a valid name.
std::string encode(std::string_view name);

/// More bytes may complete the message.
struct Incomplete {
    bool operator==(const Incomplete&) const = default;
};
/// The bytes are no message: too long, a name that is not valid, or bytes after the line break.
struct Damaged {
    bool operator==(const Damaged&) const = default;
};
using Reading = std::variant<Incomplete, Damaged, std::string>;

/// The name that `bytes`, all received on one connection so far, post.
Reading read(std::string_view bytes);

} // namespace kestrova::NotificationMessage
