// The window server's list of on-screen windows, as every array entry of a defaults file: the
// Mail watcher finds Mail's main window in it, or nothing, and never a window below 300 × 200.

#include "FuzzCheck.hpp"
#include "PropertyListInput.hpp"
#include "app/onboarding/WindowListMailWatcher.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const std::vector<platform::ScreenFrame> screens{{0, 0, 1440, 900}};
    for (const auto& [key, value] : fuzz::storedEntries(bytes, size)) {
        if (const PropertyList::Array* windows = value.array()) {
            const std::optional<platform::AXRect> frame =
                WindowListMailWatcher::mainWindowFrame(*windows, 41, screens);
            fuzz::require(!frame || (frame->size.width >= WindowListMailWatcher::minimumWidth &&
                                     frame->size.height >= WindowListMailWatcher::minimumHeight),
                          "a window too small for Mail's main window was taken");
        }
    }
    return 0;
}
