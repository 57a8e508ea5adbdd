#pragma once

// Hand-made keyboard layout scans for tests. A row lists what key codes 0, 1, 2 … type on one
// layer, one character per key; "∅" marks a key that types nothing there (a dead key, Return,
// Tab, Space). Keys past the row type nothing unless set with `Keys`.

#include "core/keys/LayoutScan.hpp"
#include "core/support/Text.hpp"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::fixtures {

using Keys = std::map<std::uint16_t, std::string>;

inline std::vector<std::string> row(std::string_view keys, const Keys& more = {}) {
    std::vector<std::string> characters;
    for (std::string& character : text::characters(keys)) {
        characters.push_back(character == "∅" ? "" : character);
    }
    for (const auto& [keyCode, character] : more) {
        if (characters.size() <= keyCode) {
            characters.resize(keyCode + 1);
        }
        characters[keyCode] = character;
    }
    return characters;
}

// The arrow keys type private-use characters, which type no text.
inline const Keys arrowKeys{
    {123, "\xEF\x9C\x82"}, {124, "\xEF\x9C\x83"}, {125, "\xEF\x9C\x81"}, {126, "\xEF\x9C\x80"}};

inline constexpr std::string_view usPlain = "asdfhgzxcv§bqweryt123465=97-80]ou[ip∅lj'k;\\,/nm.∅∅`";
inline constexpr std::string_view usShift = "ASDFHGZXCV±BQWERYT!@#$^%+(&_*)}OU{IP∅LJ\"K:|<?NM>∅∅~";
// Option-E, -U, -I, -N and -` are dead keys.
inline constexpr std::string_view usOption = "åß∂ƒ˙©Ω≈ç√§∫œ∑∅®¥†¡™£¢§∞≠ª¶–•º‘ø∅“∅π∅¬∆æ˚…«≤÷∅µ≥∅∅∅";
inline constexpr std::string_view usOptionShift = "ÅÍÎÏÓ˝¸˛Ç◊∅ıŒ„´‰Áˇ⁄€‹›ﬂﬁ±·‡—°‚’Ø¨”ˆ∏∅ÒÔÆ∅Ú»¯¿˜Â˘∅∅`";

inline LayoutScan usScan(KeyboardKind keyboard = KeyboardKind::ansi) {
    LayoutScan scan = LayoutScan::fromLayers("test.US", keyboard, row(usPlain, arrowKeys),
                                             row(usShift, arrowKeys), row(usOption), row(usOptionShift),
                                             row(usPlain, arrowKeys), row(usShift, arrowKeys));
    scan.layoutName = "U.S.";
    return scan;
}

// US with £ on Shift-3 and # only on Option-3.
inline LayoutScan britishScan() {
    LayoutScan scan =
        LayoutScan::fromLayers("test.British", KeyboardKind::iso, row(usPlain), row(usShift, {{20, "£"}}),
                               row(usOption, {{20, "#"}}), row(usOptionShift), row(usPlain), row(usShift));
    scan.layoutName = "British";
    return scan;
}

// QWERTZ; ´ (key 24) and ^ (key 50) are dead keys; [ ] | { } @ need Option, \ Option-Shift-7.
inline LayoutScan germanScan() {
    const std::string_view plain = "asdfhgyxcv<bqwerzt123465∅97ß80+ouüip∅ljäkö#,-nm.∅∅∅";
    const std::string_view shift = "ASDFHGYXCV>BQWERZT!\"§$&%∅)/?(=*OUÜIP∅LJÄKÖ';_NM:∅∅°";
    const std::string_view option = "å‚∂ƒª©¥≈ç√≤∫«∑€®Ω†¡“¶¢]['}|¿{≠±ø∅•⁄π∅@ºæ∆œ‘∞–∅µ…∅∅„";
    LayoutScan scan = LayoutScan::fromLayers("test.German", KeyboardKind::iso, row(plain), row(shift),
                                             row(option), row("", {{26, "\\"}, {37, "ﬂ"}}), row(plain),
                                             row(shift), {{24, "´"}, {50, "^"}});
    scan.layoutName = "German";
    return scan;
}

// AZERTY: the digit row types symbols and the digits with Shift; ^ (key 33) and ` (key 42) are
// dead keys; [ and ] need Option-Shift.
inline LayoutScan frenchScan() {
    const std::string_view plain = "qsdfhgwxcv@bazeryt&é\"'§(-çè)!à$ou∅ip∅ljùkm∅;=n,:∅∅<";
    const std::string_view shift = "QSDFHGWXCV#BAZERYT123465_97°80*OU∅IP∅LJ%KM£.+N?/∅∅>";
    LayoutScan scan = LayoutScan::fromLayers("test.French", KeyboardKind::iso, row(plain), row(shift),
                                             row("", {{22, "¶"}, {23, "{"}, {27, "}"}, {28, "¡"}}),
                                             row("", {{23, "["}, {27, "]"}, {37, "|"}, {47, "\\"}}),
                                             row(plain), row(shift), {{33, "^"}, {42, "`"}});
    scan.layoutName = "French";
    return scan;
}

// Cyrillic ЙЦУКЕН; its ⌘ layers type the US letters, lowercase even with Shift. # and / cannot
// be typed.
inline LayoutScan russianScan() {
    const std::string_view plain = "фыварпячсм>ийцукне123465=97-80ъщгхшз∅доэлжёб.тью∅∅]";
    const std::string_view shift = "ФЫВАРПЯЧСМ<ИЙЦУКНЕ!\"№;:%+(?_*)ЪЩГХШЗ∅ДОЭЛЖЁБ,ТЬЮ∅∅[";
    LayoutScan scan = LayoutScan::fromLayers("test.Russian", KeyboardKind::ansi, row(plain), row(shift),
                                             row(""), row(""), row(usPlain), row(usPlain));
    scan.layoutName = "Russian";
    return scan;
}

} // namespace kestrova::fixtures
