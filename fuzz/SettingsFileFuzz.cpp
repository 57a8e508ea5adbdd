// A settings file: its entries write back to a file that reads the same, and the settings read
// from it write back to entries that read as the same settings.

#include "FuzzCheck.hpp"
#include "PropertyListInput.hpp"
#include "core/settings/Setting.hpp"
#include "core/support/RawValues.hpp"

namespace {

// Checks a settings file at two levels: the raw entries go to XML and back, then the settings read
// from them are written out in full and read again. Both settings reads go through the same
// helper, which starts from the defaults and overlays the entries whose keys name a setting, so an
// absent key leaves its default.
kestrova::KestrovaSettings settingsFrom(const kestrova::PropertyList::Dictionary& entries) {
    kestrova::KestrovaSettings settings = kestrova::KestrovaSettings::defaults();
    for (const kestrova::Setting setting : kestrova::allCases<kestrova::Setting>()) {
        const auto entry = entries.find(std::string(kestrova::preferenceKey(setting)));
        if (entry != entries.end()) {
            kestrova::read(setting, entry->second, settings);
        }
    }
    return settings;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    using platform::PlistConversion::dictionaryFromXml;
    using platform::PlistConversion::xmlFromDictionary;
    const PropertyList::Dictionary entries = fuzz::storedEntries(bytes, size);
    // Entries that have no XML form are passed over here; only a file that could be written has to
    // read back.
    if (const auto xml = xmlFromDictionary(entries)) {
        fuzz::require(dictionaryFromXml(*xml) == entries, "a settings file reads back otherwise");
    }

    const KestrovaSettings settings = settingsFrom(entries);
    PropertyList::Dictionary written;
    for (const Setting setting : allCases<Setting>()) {
        // Settings still at their defaults are written as well, so the second read finds an entry
        // for each one.
        written[std::string(preferenceKey(setting))] = storedValue(setting, settings);
    }
    const auto xml = xmlFromDictionary(written);
    fuzz::require(xml.has_value(), "settings read from a file cannot be written");
    const auto again = dictionaryFromXml(*xml);
    fuzz::require(again.has_value() && settingsFrom(*again) == settings,
                  "written settings read back otherwise");
    return 0;
}
