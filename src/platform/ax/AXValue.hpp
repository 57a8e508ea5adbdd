#pragma once

// A value as the Accessibility interface answers it. Booleans stay apart from numbers, integers
// from reals; structures, error values and text markers keep their own kinds, so a reader can
// tell exactly what came back and drop what it did not expect. Dates are a kind of their own, as
// a date picker answers them.

#include "platform/ax/AXElement.hpp"
#include "platform/ax/AXError.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

namespace kestrova::platform {

/// The interface's null object, which stands in for a missing value inside lists.
struct AXNull {
    bool operator==(const AXNull&) const = default;
};
struct AXPoint {
    double x = 0;
    double y = 0;
    bool operator==(const AXPoint&) const = default;
};
struct AXSize {
    double width = 0;
    double height = 0;
    bool operator==(const AXSize&) const = default;
};
struct AXRect {
    AXPoint origin;
    AXSize size;
    bool operator==(const AXRect&) const = default;
};
struct AXRange {
    std::int64_t location = 0;
    std::int64_t length = 0;
    bool operator==(const AXRange&) const = default;
};
/// A moment, as a date field answers it.
struct AXDate {
    double secondsSince1970 = 0;
    bool operator==(const AXDate&) const = default;
};
/// An error in place of a value, as a batched read answers for an attribute that failed.
struct AXErrorValue {
    AXError code = AXErrorCode::success;
    bool operator==(const AXErrorValue&) const = default;
};
/// A position in a text, opaque to everyone but the application that made it.
struct AXTextMarker {
    std::string bytes;
    bool operator==(const AXTextMarker&) const = default;
};
struct AXTextMarkerRange {
    AXTextMarker start;
    AXTextMarker end;
    bool operator==(const AXTextMarkerRange&) const = default;
};

class AXValue {
public:
    using Array = std::vector<AXValue>;
    using Dictionary = std::map<std::string, AXValue>;
    using Variant =
        std::variant<AXNull, bool, std::int64_t, double, std::string, AXElement, AXPoint, AXSize, AXRect,
                     AXRange, AXDate, AXErrorValue, AXTextMarker, AXTextMarkerRange, Array, Dictionary>;

    AXValue() : value_(AXNull{}) {}
    AXValue(AXNull value) : value_(value) {}
    AXValue(bool value) : value_(value) {}
    AXValue(int value) : value_(std::int64_t{value}) {}
    AXValue(std::int64_t value) : value_(value) {}
    AXValue(double value) : value_(value) {}
    AXValue(std::string value) : value_(std::move(value)) {}
    AXValue(const char* value) : value_(std::string(value)) {}
    AXValue(AXElement value) : value_(std::move(value)) {}
    AXValue(AXPoint value) : value_(value) {}
    AXValue(AXSize value) : value_(value) {}
    AXValue(AXRect value) : value_(value) {}
    AXValue(AXRange value) : value_(value) {}
    AXValue(AXDate value) : value_(value) {}
    AXValue(AXErrorValue value) : value_(value) {}
    AXValue(AXTextMarker value) : value_(std::move(value)) {}
    AXValue(AXTextMarkerRange value) : value_(std::move(value)) {}
    AXValue(Array value) : value_(std::move(value)) {}
    AXValue(Dictionary value) : value_(std::move(value)) {}

    const Variant& value() const { return value_; }
    Variant& value() { return value_; }

    /// The value as `T` when it is of that kind, else null.
    template <typename T> const T* as() const { return std::get_if<T>(&value_); }
    template <typename T> bool is() const { return std::holds_alternative<T>(value_); }

    bool operator==(const AXValue&) const = default;

private:
    Variant value_;
};

} // namespace kestrova::platform
