// The user's GTK settings file is anyone's text: reading it never fails, and a [Settings] group
// that comes last decides, whatever came before it.

#include "FuzzCheck.hpp"
#include "platform/system/DesktopAnimations.hpp"

#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova::platform;
    const std::string input(reinterpret_cast<const char*>(bytes), size);
    static_cast<void>(DesktopAnimations::turnedOffIn(input));
    kestrova::fuzz::require(DesktopAnimations::turnedOffIn(input + "\n[Settings]\ngtk-enable-animations=0\n"),
                            "animations turned off last are on");
    kestrova::fuzz::require(
        !DesktopAnimations::turnedOffIn(input + "\n[Settings]\ngtk-enable-animations = true\n"),
        "animations turned on last are off");
    return 0;
}
