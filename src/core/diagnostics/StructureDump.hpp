#pragma once

// The privacy-safe text of what the Accessibility interface shows of Mail's focused window:
// roles, subroles and identifiers only, each passing an allow-rule or written "(hidden)".

#include "core/commands/CommandContext.hpp"
#include "core/diagnostics/CrashReportRedaction.hpp"
#include "core/diagnostics/MailStructureReading.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace kestrova::StructureDump {

/// What replaces a withheld role or identifier.
inline constexpr std::string_view hidden = CrashReportRedaction::hidden;

/// Mail identifiers that are always written as they are.
const std::unordered_set<std::string>& knownIdentifiers();

/// The whole dump; lines separated by line feeds, none after the last.
std::string render(const MailStructureReading& reading);

/// The role as it may be written, "(hidden)", or nothing when absent. Subroles pass the same rule.
std::optional<std::string> safeRole(const std::optional<std::string>& value);

/// The identifier as it may be written (quoted when it holds a blank), "(hidden)", or nothing
/// when absent or empty.
std::optional<std::string> safeIdentifier(const std::optional<std::string>& value);

/// The name of a Command context in the dump; "pass-through" for none.
std::string contextName(std::optional<CommandContext> context);

} // namespace kestrova::StructureDump
