#pragma once

// An Apple event descriptor as a script answers it: a four-character type code and its value.

#include <string>
#include <variant>
#include <vector>

namespace kestrova::platform {

struct AppleEventDate {
    /// Seconds since 1970.
    double seconds = 0;
    bool operator==(const AppleEventDate&) const = default;
};

struct AppleEventDescriptor {
    using List = std::vector<AppleEventDescriptor>;

    /// The four-character type code, such as "list", "utxt" or "ldt ".
    std::string type;
    std::variant<std::monostate, std::string, AppleEventDate, List> value{};

    static AppleEventDescriptor text(std::string text) { return {"utxt", std::move(text)}; }
    static AppleEventDescriptor date(double secondsSince1970) {
        return {"ldt ", AppleEventDate{secondsSince1970}};
    }
    static AppleEventDescriptor list(List items) { return {"list", std::move(items)}; }

    bool operator==(const AppleEventDescriptor&) const = default;
};

} // namespace kestrova::platform
