#pragma once

#include "core/settings/KestrovaSettings.hpp"

#include <string>
#include <variant>
#include <vector>

namespace kestrova {

/// One line of the report's Settings section.
struct ReportSetting {
    /// The value printed unchanged.
    struct Shown {
        std::string text;
        bool operator==(const Shown&) const = default;
    };
    /// A personal value, printed as withheld.
    struct Personal {
        bool operator==(const Personal&) const = default;
    };
    using Value = std::variant<Shown, Personal>;

    std::string name;
    Value value;

    ReportSetting(std::string name, Value value) : name(std::move(name)), value(std::move(value)) {}
    static Value shown(std::string text) { return Shown{std::move(text)}; }
    static Value personal() { return Personal{}; }

    bool operator==(const ReportSetting&) const = default;
};

/// The six lines that describe the settings in a report; the archive mailbox is never named.
std::vector<ReportSetting> reportSettings(const KestrovaSettings& settings);

} // namespace kestrova
