#pragma once

// What the running program knows of itself: its bundle (the folder that holds the program and its
// info file) and its process.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

struct BundleFacts {
    /// Where the diagnostics report goes when its info file names no address.
    static constexpr std::string_view defaultSupportAddress = "support@tallowmere.org";

    /// Absent when the program runs outside a bundle.
    std::optional<std::string> identifier{};
    /// The short version ("1.4") and the build ("212"); empty when the info file has none.
    std::string version{};
    std::string build{};
    /// The bundle's folder; empty when unknown.
    std::string path{};
    /// The one recipient of a diagnostics report e-mailed to support.
    std::string supportAddress{defaultSupportAddress};

    bool operator==(const BundleFacts&) const = default;
};

struct ProcessFacts {
    std::int32_t pid = 0;
    /// The process arguments after the program's own path.
    std::vector<std::string> arguments{};
    BundleFacts bundle{};
    /// What the launcher gave the process to bring a window of its to the front with the keyboard
    /// (a Wayland activation token); nothing when it gave none.
    std::optional<std::string> activationToken{};

    bool operator==(const ProcessFacts&) const = default;
};

} // namespace kestrova
