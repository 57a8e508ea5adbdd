#pragma once

#include <optional>
#include <string>

namespace kestrova::platform {

/// A new random (version 4) UUID in its 36-character form, upper-case hexadecimal with hyphens,
/// as this Mac's sync id and new snippet ids use it. Nothing when the kernel gives no random bytes.
std::optional<std::string> newUuid();

} // namespace kestrova::platform
