// Stored filing shortcuts: what reads writes a stored form that reads back the same.

#include "FuzzCheck.hpp"
#include "PropertyListInput.hpp"
#include "core/filing/QuickFile.hpp"

// Reads each entry's value as one shortcut or a list of them, then puts every shortcut that parses
// through a write and a second read.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    for (const auto& [key, value] : fuzz::storedEntries(bytes, size)) {
        const PropertyList::Array* shortcuts = value.array();
        // A value that is no array becomes a list of one, so a lone shortcut is tried too.
        for (const PropertyList& stored : shortcuts ? *shortcuts : PropertyList::Array{value}) {
            if (const auto quickFile = QuickFile::fromPropertyList(stored)) {
                fuzz::require(QuickFile::fromPropertyList(quickFile->propertyList()) == quickFile,
                              "a filing shortcut reads back otherwise");
            }
        }
    }
    return 0;
}
