#pragma once

// The random identifier of one installation, sent with each update request. It is made once per
// user-defaults domain and never derived from the machine or the user.

#include "core/updates/UpdatePolicy.hpp"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova {

/// A UUID's sixteen bytes.
struct Uuid {
    std::array<std::uint8_t, 16> bytes{};

    /// Only the canonical 8-4-4-4-12 hexadecimal form, in either case; nothing for any other text.
    static std::optional<Uuid> parse(std::string_view text);
    /// A version 4 (random) UUID from sixteen random bytes.
    static Uuid random(const std::array<std::uint8_t, 16>& randomBytes);
    /// The canonical form in lower case.
    std::string text() const;

    bool operator==(const Uuid&) const = default;
};

namespace InstallID {
inline constexpr const char* key = "KestrovaInstallID";

using Store = std::function<void(const std::string& key, const std::string& value)>;
using Make = std::function<Uuid()>;

/// The stored identifier in lower case (the stored text is left as it is); anything else stored
/// is replaced by a new identifier, which is written back.
std::string current(const PreferenceLookup& preferences, const Store& store, const Make& make);
} // namespace InstallID

} // namespace kestrova
