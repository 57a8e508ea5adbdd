/*
 * Gives typed access to the values of one batched read. Each getter looks the name up through one
 * helper and answers nothing both for an absent name and for a value of an unsuitable type; the
 * set of failed names is not consulted, so a caller who must tell a failed read from a missing
 * value has to check it separately.
 */
#include "engine/accessibility/AXAttributes.hpp"

namespace kestrova {

using platform::AXValue;

namespace {

// The pointer refers into the map and is good only while that entry exists.
const AXValue* stored(const std::map<std::string, AXValue>& values, const std::string& attribute) {
    const auto found = values.find(attribute);
    return found == values.end() ? nullptr : &found->second;
}

} // namespace

std::optional<std::string> AXAttributes::string(const std::string& attribute) const {
    const AXValue* value = stored(values, attribute);
    if (const std::string* text = value != nullptr ? value->as<std::string>() : nullptr) {
        return *text;
    }
    return std::nullopt;
}

std::optional<bool> AXAttributes::boolean(const std::string& attribute) const {
    const AXValue* value = stored(values, attribute);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (const bool* flag = value->as<bool>()) {
        return *flag;
    }
    // Numbers count as true unless zero, so 2 and -1 both read as true.
    if (const std::int64_t* integer = value->as<std::int64_t>()) {
        return *integer != 0;
    }
    if (const double* real = value->as<double>()) {
        return *real != 0;
    }
    return std::nullopt;
}

std::optional<platform::AXElement> AXAttributes::element(const std::string& attribute) const {
    const AXValue* value = stored(values, attribute);
    if (const platform::AXElement* element = value != nullptr ? value->as<platform::AXElement>() : nullptr) {
        return *element;
    }
    return std::nullopt;
}

} // namespace kestrova
