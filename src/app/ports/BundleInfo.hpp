#pragma once

// The bundle's info file: the property list beside the program that names the bundle and its
// version. The build writes it; the program reads it once at start.

#include "app/ports/ProcessFacts.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::BundleInfo {

inline constexpr std::string_view fileName = "Info.plist";
/// An info file names three short texts; anything larger is not one.
inline constexpr std::size_t maxSize = 64 * 1024;

inline constexpr std::string_view identifierKey = "CFBundleIdentifier";
inline constexpr std::string_view versionKey = "CFBundleShortVersionString";
inline constexpr std::string_view buildKey = "CFBundleVersion";
inline constexpr std::string_view supportAddressKey = "KestrovaSupportAddress";

/// The facts of the bundle at `path` from its info file's bytes: a dictionary whose identifier,
/// version, build and support address, each optional, are texts. Nothing when the bytes are no
/// such dictionary or one of them has another kind.
std::optional<BundleFacts> read(std::string_view bytes, std::string path);

} // namespace kestrova::BundleInfo
