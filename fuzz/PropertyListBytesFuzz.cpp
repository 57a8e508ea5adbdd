// Property lists read from another application's files, binary or XML: any bytes are read whole or
// refused, without crashing, and nothing read nests deeper than the conversion allows.

#include "FuzzCheck.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "platform/plist/PropertyListBytes.hpp"

#include <algorithm>
#include <string_view>

namespace {

int nesting(const kestrova::PropertyList& value) {
    int deepest = 0;
    if (const auto* array = value.array()) {
        for (const auto& item : *array) {
            deepest = std::max(deepest, nesting(item));
        }
        return deepest + 1;
    }
    if (const auto* dictionary = value.dictionary()) {
        for (const auto& [key, item] : *dictionary) {
            deepest = std::max(deepest, nesting(item));
        }
        return deepest + 1;
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const auto value =
        platform::PropertyListBytes::read(std::string_view(reinterpret_cast<const char*>(bytes), size));
    if (value) {
        fuzz::require(nesting(*value) <= platform::PlistConversion::maxNesting + 1,
                      "nesting beyond the limit");
    }
    return 0;
}
