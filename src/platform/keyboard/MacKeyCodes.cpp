#include "platform/keyboard/MacKeyCodes.hpp"

#include <array>
#include <map>

namespace kestrova::platform::MacKeyCodes {
namespace {

constexpr std::uint32_t none = 0;

// By Mac virtual key code, the evdev code of the key in the same place.
constexpr std::array<std::uint32_t, 128> evdevByKeyCode{
    30,   31,  32,   33,   35,   34,   44,   45,  46,
    47,   86,  48,   16,   17,   18,   19, // 0-15: a s d f h g z x c v § b q w e r
    21,   20,  2,    3,    4,    5,    7,    6,   13,
    10,   8,   12,   9,    11,   27,   24, // 16-31: y t 1 2 3 4 6 5 = 9 7 - 8 0 ] o
    22,   26,  23,   25,   28,   38,   36,   40,  37,
    39,   43,  51,   53,   49,   50,   52, // 32-47: u [ i p ⏎ l j ' k ; \ , / n m .
    15,   57,  41,   14,   none, 1,    126,  125, 42,
    58,   56,  29,   54,   100,  97,   464, // 48-63: ⇥ ␣ ` ⌫ · ⎋ ⌘ ⌘ ⇧ ⇪ ⌥ ⌃ ⇧ ⌥ ⌃ fn
    187,  83,  none, 55,   none, 78,   none, 69,  115,
    114,  113, 98,   96,   none, 74,   188, // 64-79: keypad . * + clear / enter -
    189,  117, 82,   79,   80,   81,   75,   76,  77,
    71,   190, 72,   73,   124,  89,   121, // 80-95: keypad = 0-7, 8 9, JIS ¥ _ ,
    63,   64,  65,   61,   66,   67,   123,  87,  122,
    183,  186, 184,  none, 68,   none, 88, // 96-111: F5 F6 F7 F3 F8 F9 eisu F11 kana F13 F16 F14 · F10 · F12
    none, 185, 110,  102,  104,  111,  62,   107, 60,
    109,  59,  105,  106,  108,  103,  none, // 112-127: F15 help home pgup ⌦ F4 end F2 pgdn F1 ← → ↓ ↑
};

constexpr std::uint16_t isoSection = 10;
constexpr std::uint16_t grave = 50;

} // namespace

std::optional<std::uint32_t> evdevCode(std::uint16_t keyCode, bool isoKeyboard) {
    if (keyCode >= evdevByKeyCode.size()) {
        return std::nullopt;
    }
    // On ISO keyboards the key left of 1 and the key right of the left Shift trade codes.
    if (isoKeyboard && (keyCode == isoSection || keyCode == grave)) {
        keyCode = keyCode == isoSection ? grave : isoSection;
    }
    const std::uint32_t code = evdevByKeyCode[keyCode];
    return code == none ? std::nullopt : std::optional(code);
}

std::optional<std::uint16_t> keyCode(std::uint32_t evdevCode, bool isoKeyboard) {
    static const std::map<std::uint32_t, std::uint16_t> byEvdev = [] {
        std::map<std::uint32_t, std::uint16_t> codes;
        for (std::uint16_t code = 0; code < evdevByKeyCode.size(); ++code) {
            if (evdevByKeyCode[code] != none) {
                codes.emplace(evdevByKeyCode[code], code);
            }
        }
        return codes;
    }();
    const auto found = byEvdev.find(evdevCode);
    if (found == byEvdev.end()) {
        return std::nullopt;
    }
    const std::uint16_t code = found->second;
    return isoKeyboard && (code == isoSection || code == grave) ? (code == isoSection ? grave : isoSection)
                                                                : code;
}

} // namespace kestrova::platform::MacKeyCodes
