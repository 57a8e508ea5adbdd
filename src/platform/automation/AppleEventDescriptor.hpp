#pragma once

// An Apple event descriptor as a script answers it: a four-character type code and its value.

#include <cstdint>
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
    std::variant<std::monostate, std::string, AppleEventDate, std::int32_t, List> value{};

    static AppleEventDescriptor text(std::string text) { return {"utxt", std::move(text)}; }
    static AppleEventDescriptor date(double secondsSince1970) {
        return {"ldt ", AppleEventDate{secondsSince1970}};
    }
    static AppleEventDescriptor integer(std::int32_t number) { return {"long", number}; }
    static AppleEventDescriptor list(List items) { return {"list", std::move(items)}; }

    /// The items of a descriptor of type "list"; nothing for any other.
    const List* items() const { return type == "list" ? std::get_if<List>(&value) : nullptr; }
    /// The number of a descriptor of type "long"; nothing for any other.
    const std::int32_t* number() const {
        return type == "long" ? std::get_if<std::int32_t>(&value) : nullptr;
    }
    /// The string of a text descriptor ("TEXT", "utf8" or "utxt"); nothing for any other, or for
    /// one without a string.
    const std::string* string() const {
        return type == "TEXT" || type == "utf8" || type == "utxt" ? std::get_if<std::string>(&value)
                                                                  : nullptr;
    }

    bool operator==(const AppleEventDescriptor&) const = default;
};

} // namespace kestrova::platform
