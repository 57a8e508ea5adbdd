// The compositor sends a keymap in xkb's text form (any bytes at all), then groups and key presses:
// whatever it sends, a keymap that does not compile, or one a virtual keyboard made up for text,
// leaves the layout followed before it current, and a group past the keymap's last is still one of
// its groups.

#include "FuzzBytes.hpp"
#include "FuzzCheck.hpp"
#include "platform/keyboard/CompositorKeymap.hpp"
#include "platform/keyboard/XkbKeyboardLayouts.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    using namespace kestrova::platform;
    // The keymap runs to its zero byte, as the compositor sends it; groups and keys follow.
    const auto* end = static_cast<const std::uint8_t*>(std::memchr(bytes, 0, size));
    const std::size_t split = end == nullptr ? size : static_cast<std::size_t>(end - bytes) + 1;
    const std::string_view text(reinterpret_cast<const char*>(bytes), split);

    XkbKeyboardLayouts layouts({"us", ""});
    CompositorKeymap keymap(layouts);
    const auto before = layouts.currentLayout();
    const CompositorKeymap::Taken taken = keymap.keymap(text);
    const auto after = layouts.currentLayout();
    if (taken != CompositorKeymap::Taken::followed) {
        fuzz::require((before ? before->id : "") == (after ? after->id : ""),
                      "a keymap not followed changed the layout");
    }
    fuzz::FuzzBytes rest(bytes + split, size - split);
    while (!rest.atEnd()) {
        const std::uint32_t value = rest.next() | (rest.next() << 8U);
        if (rest.next() % 2 == 0) {
            keymap.group(value);
        } else {
            keymap.keyPressed(8 + value % 248, value, rest.next());
        }
        const auto current = layouts.currentLayout();
        fuzz::require(!after || (current && current->layoutData != nullptr),
                      "a group or key left no layout current");
    }
    return 0;
}
