#pragma once

// How a running copy of the program registers itself for the others to find: one small JSON
// object per process with its id, bundle identifier and bundle folder. Other processes of the
// same user write these files, so a reader takes nothing in them on trust.

#include "platform/workspace/Workspace.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kestrova::ApplicationRegistration {

/// A registration holds a process id and two paths' worth of text; anything larger is not one.
inline constexpr std::size_t maxSize = 16 * 1024;

/// The registration of `application` (whose termination is not recorded).
std::string encode(const platform::RunningApplication& application);

/// The application a registration names; nothing when the bytes are larger than `maxSize`, are
/// no JSON object, or lack a positive 32-bit "pid" or the texts "bundleIdentifier" and
/// "bundlePath". Other members are ignored.
std::optional<platform::RunningApplication> read(std::string_view bytes);

} // namespace kestrova::ApplicationRegistration
