// The bundle's info file lies beside the program, where anyone who can write the folder may change
// it: it reads as the bundle's facts or as nothing, and the facts it gives read back the same.

#include "FuzzCheck.hpp"
#include "app/ports/BundleInfo.hpp"
#include "platform/plist/PlistConversion.hpp"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const std::string_view input(reinterpret_cast<const char*>(bytes), size);
    const std::optional<BundleFacts> facts = BundleInfo::read(input, "/b/K.app");
    if (!facts) {
        return 0;
    }
    PropertyList::Dictionary info{{std::string(BundleInfo::versionKey), facts->version},
                                  {std::string(BundleInfo::buildKey), facts->build},
                                  {std::string(BundleInfo::supportAddressKey), facts->supportAddress}};
    if (facts->identifier) {
        info[std::string(BundleInfo::identifierKey)] = *facts->identifier;
    }
    // Escaping may make the file written past the size of any info file.
    if (const auto xml = platform::PlistConversion::xmlFromDictionary(info);
        xml && xml->size() <= BundleInfo::maxSize) {
        fuzz::require(BundleInfo::read(*xml, "/b/K.app") == facts, "bundle facts read back otherwise");
    }
    return 0;
}
