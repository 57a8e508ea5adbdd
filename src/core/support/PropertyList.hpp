#pragma once

// A property-list value as the user defaults and the iCloud key-value store hold it.
// Booleans are their own kind and never read as numbers; every reader is strict and answers
// nothing for a value of another kind, so a damaged entry can be dropped on its own.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kestrova {

class PropertyList {
public:
    using Array = std::vector<PropertyList>;
    using Dictionary = std::map<std::string, PropertyList>;
    using Data = std::vector<std::uint8_t>;
    /// A date, in seconds since 1970.
    struct Date {
        double secondsSince1970 = 0;
        bool operator==(const Date&) const = default;
    };
    using Value = std::variant<bool, std::int64_t, double, std::string, Data, Date, Array, Dictionary>;

    PropertyList() : value_(Dictionary{}) {}
    PropertyList(bool value) : value_(value) {}
    PropertyList(int value) : value_(std::int64_t{value}) {}
    PropertyList(std::int64_t value) : value_(value) {}
    PropertyList(double value) : value_(value) {}
    PropertyList(std::string value) : value_(std::move(value)) {}
    PropertyList(const char* value) : value_(std::string(value)) {}
    PropertyList(Data value) : value_(std::move(value)) {}
    PropertyList(Date value) : value_(value) {}
    PropertyList(Array value) : value_(std::move(value)) {}
    PropertyList(Dictionary value) : value_(std::move(value)) {}

    const Value& value() const { return value_; }

    std::optional<bool> boolean() const;
    /// An integer value only; a real or a boolean gives nothing.
    std::optional<std::int64_t> integer() const;
    /// An integer or a real as a real; a boolean gives nothing.
    std::optional<double> number() const;
    /// As `number`, but a NaN or infinite value gives nothing.
    std::optional<double> finiteNumber() const;
    const std::string* string() const;
    const Data* data() const;
    std::optional<Date> date() const;
    const Array* array() const;
    const Dictionary* dictionary() const;

    /// The entry `key` of a dictionary; nothing for a missing key or a value that is no dictionary.
    const PropertyList* find(const std::string& key) const;

    bool operator==(const PropertyList&) const = default;

private:
    Value value_;
};

} // namespace kestrova
