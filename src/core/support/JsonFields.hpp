#pragma once

// Strict, non-throwing readers for the members of a JSON object, shared by the keyed JSON forms
// of the core's records. A member of the wrong type fails the read; an optional member that is
// missing or null reads as absent.

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>

namespace kestrova::JsonFields {

/// The value as `T` when it has exactly that kind: a string, a boolean (never a number), or an
/// integer that fits 64 signed bits (never a real or a boolean).
template <typename T> std::optional<T> as(const nlohmann::json& value);

template <> inline std::optional<std::string> as(const nlohmann::json& value) {
    return value.is_string() ? std::optional(value.get_ref<const std::string&>()) : std::nullopt;
}

template <> inline std::optional<bool> as(const nlohmann::json& value) {
    return value.is_boolean() ? std::optional(value.get<bool>()) : std::nullopt;
}

template <> inline std::optional<std::int64_t> as(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    return value.is_number_integer() ? std::optional(value.get<std::int64_t>()) : std::nullopt;
}

/// Reads member `name` into `out` when present and not null; false when it has another kind.
template <typename T>
bool readOptional(const nlohmann::json& object, const char* name, std::optional<T>& out) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) {
        return true;
    }
    out = as<T>(*found);
    return out.has_value();
}

/// Reads member `name` into `out`; false when it is missing, null or of another kind.
template <typename T> bool readRequired(const nlohmann::json& object, const char* name, T& out) {
    const auto found = object.find(name);
    if (found == object.end()) {
        return false;
    }
    auto value = as<T>(*found);
    if (!value) {
        return false;
    }
    out = std::move(*value);
    return true;
}

/// Writes member `name` only when `value` is present.
template <typename T>
void writeOptional(nlohmann::json& object, const char* name, const std::optional<T>& value) {
    if (value) {
        object[name] = *value;
    }
}

} // namespace kestrova::JsonFields
