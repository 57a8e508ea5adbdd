// Stored key overrides: what reads writes a stored form that reads back the same.

#include "FuzzCheck.hpp"
#include "PropertyListInput.hpp"
#include "core/keymap/KeyOverrides.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    for (const auto& [key, value] : fuzz::storedEntries(bytes, size)) {
        if (const auto overrides = KeyOverrides::fromPropertyList(value)) {
            fuzz::require(KeyOverrides::fromPropertyList(overrides->propertyList()) == overrides,
                          "key overrides read back otherwise");
        }
    }
    return 0;
}
