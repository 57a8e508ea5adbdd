#pragma once

#include "core/support/RawValues.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrova {

/// The physical keyboard's kind, which decides which key codes are character keys.
enum class KeyboardKind { ansi, iso, jis };

template <> struct RawValues<KeyboardKind> {
    static constexpr std::array table{
        RawValue{KeyboardKind::ansi, "ansi"},
        RawValue{KeyboardKind::iso, "iso"},
        RawValue{KeyboardKind::jis, "jis"},
    };
};

/// What every key of a keyboard layout types on six modifier layers. Key codes are the
/// platform's virtual key codes (0 is `a` on ANSI, 36 Return, 53 Escape).
struct LayoutScan {
    /// A modifier layer; the raw value is the layer's index in `layers`.
    enum class Layer : int { plain = 0, shift, option, optionShift, command, commandShift };
    static constexpr std::size_t layerCount = 6;
    static constexpr std::array<Layer, layerCount> allLayers{
        Layer::plain, Layer::shift, Layer::option, Layer::optionShift, Layer::command, Layer::commandShift};
    /// The layer with this raw value; nothing outside 0…5.
    static std::optional<Layer> layer(int rawValue);

    /// Key codes 0…127 are scanned.
    static constexpr std::size_t keyCount = 128;
    using KeyRow = std::array<std::string, keyCount>;

    std::string layoutID;
    /// The layout's localized name; empty when the layout gives none.
    std::string layoutName;
    /// Where the layout was read or named ("from the X server"), for the diagnostics; empty when
    /// the system does not say.
    std::string layoutOrigin;
    KeyboardKind keyboard = KeyboardKind::ansi;
    /// By layer, then by key code: what the key types there; empty when it types nothing (a dead
    /// key types nothing on its own).
    std::array<KeyRow, layerCount> layers;
    /// For dead keys: the character shown on the key's cap.
    std::map<std::uint16_t, std::string> deadKeyCaps;

    /// No identifier, no name, ANSI, nothing typed anywhere.
    static const LayoutScan& empty();

    /// Asks `characters` for every layer (in `allLayers` order) and every key code 0…127.
    static LayoutScan fromCharacters(std::string layoutID, KeyboardKind keyboard,
                                     std::map<std::uint16_t, std::string> deadKeyCaps,
                                     const std::function<std::string(std::uint16_t, Layer)>& characters);

    /// Builds a scan from one list per layer, indexed by key code; each list is cut or padded
    /// with empty strings to 128 entries.
    static LayoutScan fromLayers(std::string layoutID, KeyboardKind keyboard,
                                 const std::vector<std::string>& plain, const std::vector<std::string>& shift,
                                 const std::vector<std::string>& option,
                                 const std::vector<std::string>& optionShift,
                                 const std::vector<std::string>& command,
                                 const std::vector<std::string>& commandShift,
                                 std::map<std::uint16_t, std::string> deadKeyCaps = {});

    /// What the key types on the layer; empty for key codes of 128 and above.
    const std::string& character(std::uint16_t keyCode, Layer layer) const;

    bool operator==(const LayoutScan&) const = default;
};

} // namespace kestrova
