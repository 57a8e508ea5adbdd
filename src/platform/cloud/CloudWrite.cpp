/*
 * Converts one stamped write to and from the property list text of its file. Writing picks the
 * third entry by whether a value is present; reading checks size, shape, stamp and value cost
 * before it builds a result, and a failed check gives nothing.
 */
#include "platform/cloud/CloudWrite.hpp"

#include "platform/cloud/CloudLimits.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "platform/plist/PropertyListBytes.hpp"

#include <variant>

namespace kestrova::platform {

std::optional<std::string> CloudWrite::fileContents() const {
    PropertyList::Dictionary file{{"at", stamp.at}, {"by", stamp.by}};
    if (value) {
        file.emplace("value", *value);
    } else {
        file.emplace("removed", true);
    }
    return PlistConversion::xmlFromValue(file);
}

std::optional<CloudWrite> CloudWrite::fromFile(std::string_view key, std::string_view machineID,
                                               std::string_view bytes) {
    std::optional<CloudWrite> write = fromFile(key, bytes);
    // The stamp must name the given machine, so a well-formed write by another one is refused
    // here.
    return write && write->stamp.by == machineID ? write : std::nullopt;
}

std::optional<CloudWrite> CloudWrite::fromFile(std::string_view key, std::string_view bytes) {
    const auto file =
        bytes.size() <= PlistConversion::maxXmlSize ? PropertyListBytes::read(bytes) : std::nullopt;
    const PropertyList::Dictionary* entries = file ? file->dictionary() : nullptr;
    const PropertyList* at = file ? file->find("at") : nullptr;
    const PropertyList* by = file ? file->find("by") : nullptr;
    const PropertyList* value = file ? file->find("value") : nullptr;
    const PropertyList* removed = file ? file->find("removed") : nullptr;
    // A real only, as written: an integer or a date "at" is some other file.
    const double* time = at ? std::get_if<double>(&at->value()) : nullptr;
    // With exactly three entries, "at" and "by" leave room for one more, and the equality test
    // refuses a file whose third is neither "value" nor "removed". A "removed" of false is refused
    // too. The null tests must stay ahead of the operands that dereference.
    if (!entries || entries->size() != 3 || !time || !SyncStamp::isTime(*time) || !by || !by->string() ||
        (value == nullptr) == (removed == nullptr) || (removed && removed->boolean() != true) ||
        (value && CloudLimits::valueSize(key, *value) > CloudLimits::maxValueBytes)) {
        return std::nullopt;
    }
    return CloudWrite{{*time, *by->string()}, value ? std::optional(*value) : std::nullopt};
}

} // namespace kestrova::platform
