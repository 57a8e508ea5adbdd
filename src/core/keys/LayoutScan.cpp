/*
 * Builds and reads a table of what each key types, indexed first by layer and then by key code.
 * Both builders fill a fresh scan, one by asking a callback and the other from ready lists, and
 * leave `layoutName` and `layoutOrigin` empty for the caller to set. Lookups go through
 * `character`, which turns the layer into an index.
 */
#include "core/keys/LayoutScan.hpp"

#include <algorithm>
#include <utility>

namespace kestrova {

namespace {

// Lives for the whole program, so `character` can return a reference even for a key code that has
// no entry.
const std::string& nothingTyped() {
    static const std::string empty;
    return empty;
}

LayoutScan::KeyRow keyRow(const std::vector<std::string>& characters) {
    LayoutScan::KeyRow row;
    // The smaller size bounds the copy: of 200 entries the first 128 are taken, while 3 entries
    // leave keys 3 to 127 empty.
    std::copy_n(characters.begin(), std::min(characters.size(), row.size()), row.begin());
    return row;
}

std::size_t index(LayoutScan::Layer layer) {
    return static_cast<std::size_t>(layer);
}

} // namespace

std::optional<LayoutScan::Layer> LayoutScan::layer(int rawValue) {
    // The range is checked before the cast, so a layer returned here is a valid index: 5 gives
    // commandShift, 6 gives nothing.
    if (rawValue < 0 || rawValue >= static_cast<int>(layerCount)) {
        return std::nullopt;
    }
    return static_cast<Layer>(rawValue);
}

const LayoutScan& LayoutScan::empty() {
    static const LayoutScan scan;
    return scan;
}

LayoutScan LayoutScan::fromCharacters(std::string layoutID, KeyboardKind keyboard,
                                      std::map<std::uint16_t, std::string> deadKeyCaps,
                                      const std::function<std::string(std::uint16_t, Layer)>& characters) {
    LayoutScan scan;
    scan.layoutID = std::move(layoutID);
    scan.keyboard = keyboard;
    scan.deadKeyCaps = std::move(deadKeyCaps);
    for (Layer layer : allLayers) {
        for (std::uint16_t keyCode = 0; keyCode < keyCount; ++keyCode) {
            scan.layers[index(layer)][keyCode] = characters(keyCode, layer);
        }
    }
    return scan;
}

LayoutScan
LayoutScan::fromLayers(std::string layoutID, KeyboardKind keyboard, const std::vector<std::string>& plain,
                       const std::vector<std::string>& shift, const std::vector<std::string>& option,
                       const std::vector<std::string>& optionShift, const std::vector<std::string>& command,
                       const std::vector<std::string>& commandShift,
                       std::map<std::uint16_t, std::string> deadKeyCaps) {
    LayoutScan scan;
    scan.layoutID = std::move(layoutID);
    scan.keyboard = keyboard;
    // The order must match the raw values of `Layer`, because `index` uses them as positions in
    // this array.
    scan.layers = {keyRow(plain),       keyRow(shift),   keyRow(option),
                   keyRow(optionShift), keyRow(command), keyRow(commandShift)};
    scan.deadKeyCaps = std::move(deadKeyCaps);
    return scan;
}

const std::string& LayoutScan::character(std::uint16_t keyCode, Layer layer) const {
    if (keyCode >= keyCount) {
        return nothingTyped();
    }
    return layers[index(layer)][keyCode];
}

} // namespace kestrova
