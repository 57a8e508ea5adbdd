#pragma once

#include "core/reports/CommandLogEntry.hpp"

#include <optional>
#include <string>

namespace kestrova {

class MailEngine;

/// The facts a Command Log session line records, as the application delegate uses them.
class DiagnosticsFacts {
public:
    virtual ~DiagnosticsFacts() = default;

    /// Mail's version text; absent when it cannot be read.
    virtual std::optional<std::string> mailVersion() const = 0;
    /// A session entry stamped now: the versions, Mail's language from the engine's self-check,
    /// the engine's base keymap and keyboard layout.
    virtual CommandLogEntry sessionEntry(MailEngine& engine) const = 0;
};

} // namespace kestrova
