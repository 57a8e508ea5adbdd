#pragma once

// What the running program knows of itself: its bundle (the folder that holds the program and its
// info file) and its process.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

struct BundleFacts {
    /// Absent when the program runs outside a bundle.
    std::optional<std::string> identifier{};
    /// The short version ("1.4") and the build ("212"); empty when the info file has none.
    std::string version{};
    std::string build{};
    /// The bundle's folder; empty when unknown.
    std::string path{};

    bool operator==(const BundleFacts&) const = default;
};

struct ProcessFacts {
    std::int32_t pid = 0;
    /// The process arguments after the program's own path.
    std::vector<std::string> arguments{};
    BundleFacts bundle{};

    bool operator==(const ProcessFacts&) const = default;
};

} // namespace kestrova
