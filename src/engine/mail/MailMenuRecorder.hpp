#pragma once

// A recording of what the Commands depend on in Mail: its whole menu tree, its string tables and
// the language it runs in, with the versions of the system and of Mail that the recording, the
// diagnostics report and the Command Log show.

#include "core/commands/MailLanguage.hpp"
#include "core/mail/MailMenuTree.hpp"
#include "core/mail/MailStrings.hpp"
#include "platform/ax/Accessibility.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/files/FileSource.hpp"
#include "platform/system/SystemFacts.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace kestrova::MailMenuRecorder {

struct Recording {
    MailMenuTree tree;
    MailStringTables tables;
    MailLanguageCalibration calibration;
    bool operator==(const Recording&) const = default;
};

/// The system's version text, then the kernel's build string in parentheses when there is one:
/// "15.4 (24E263)". Never fails.
std::string macOSVersion(const platform::SystemFacts& system);

/// "<short version> (<bundle version>)" from the bundle's Info property list, "?" for each that
/// is missing or not text; "?" alone without a bundle or a readable Info dictionary.
std::string mailVersion(const platform::FileSource& files,
                        const std::optional<std::filesystem::path>& bundle);

/// Mail's menu tree (without the mailbox submenus and without titles that carry user content),
/// its string tables from `mailBundle` (Mail's usual place when none is given) with the version
/// texts, and its language, which may stay unknown. Nothing when Mail's menu bar cannot be read
/// within 5 s.
std::optional<Recording> record(platform::Accessibility& ax, const platform::Clock& clock,
                                const platform::FileSource& files, const platform::SystemFacts& system,
                                std::int32_t pid, const std::optional<std::filesystem::path>& mailBundle);

} // namespace kestrova::MailMenuRecorder
