/*
 * Reads a property-list value as one kind at a time; the accessors answer with nothing or null
 * when the stored alternative does not fit. Small kinds are returned as copies; strings, data,
 * arrays and dictionaries as pointers into this value, usable only while it is alive and
 * unchanged.
 */
#include "core/support/PropertyList.hpp"

#include <cmath>

namespace kestrova {
namespace {

template <typename T> const T* alternative(const PropertyList::Value& value) {
    return std::get_if<T>(&value);
}

template <typename T> std::optional<T> copied(const T* value) {
    return value ? std::optional<T>(*value) : std::nullopt;
}

} // namespace

std::optional<bool> PropertyList::boolean() const {
    return copied(alternative<bool>(value_));
}

std::optional<std::int64_t> PropertyList::integer() const {
    return copied(alternative<std::int64_t>(value_));
}

// An integer is accepted too and converted; beyond 2^53 it may be rounded. A boolean is not a
// number here.
std::optional<double> PropertyList::number() const {
    if (const auto* whole = alternative<std::int64_t>(value_)) {
        return static_cast<double>(*whole);
    }
    return copied(alternative<double>(value_));
}

std::optional<double> PropertyList::finiteNumber() const {
    const std::optional<double> value = number();
    return value && std::isfinite(*value) ? value : std::nullopt;
}

const std::string* PropertyList::string() const {
    return alternative<std::string>(value_);
}

const PropertyList::Data* PropertyList::data() const {
    return alternative<Data>(value_);
}

std::optional<PropertyList::Date> PropertyList::date() const {
    return copied(alternative<Date>(value_));
}

const PropertyList::Array* PropertyList::array() const {
    return alternative<Array>(value_);
}

const PropertyList::Dictionary* PropertyList::dictionary() const {
    return alternative<Dictionary>(value_);
}

// Null means either that this is no dictionary or that it lacks the key.
const PropertyList* PropertyList::find(const std::string& key) const {
    const Dictionary* entries = dictionary();
    if (!entries) {
        return nullptr;
    }
    const auto found = entries->find(key);
    return found == entries->end() ? nullptr : &found->second;
}

} // namespace kestrova
