// A window frame kept in the user defaults: whatever the file holds under the key reads as no
// frame or as one of positive size that writes back to the same entry.

#include "FuzzCheck.hpp"
#include "PropertyListInput.hpp"
#include "app/settings/SavedWindowFrame.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const PropertyList::Dictionary entries = fuzz::storedEntries(bytes, size);
    const auto entry = entries.find("KestrovaSettings");
    if (entry == entries.end()) {
        return 0;
    }
    if (const auto frame = SavedWindowFrame::read(entry->second)) {
        fuzz::require(frame->size.width > 0 && frame->size.height > 0, "a frame read without a size");
        fuzz::require(SavedWindowFrame::read(SavedWindowFrame::stored(*frame)) == frame,
                      "a frame reads back otherwise");
    }
    return 0;
}
