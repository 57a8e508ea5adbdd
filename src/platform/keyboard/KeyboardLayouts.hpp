#pragma once

// The keyboard-layout port: the current layout, the hardware keyboard type, and the translation of
// a key press into text through a layout, with dead keys carried from one press to the next.

#include "platform/dispatch/Subscription.hpp"
#include "platform/dispatch/WorkQueue.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kestrova::platform {

/// A layout's translation data; opaque to everyone but the port that made it.
class KeyboardLayoutData {
public:
    virtual ~KeyboardLayoutData() = default;
};

struct KeyboardLayoutSource {
    std::string id;
    std::string localizedName;
    /// Null for a layout without translation data (an input method, say).
    std::shared_ptr<const KeyboardLayoutData> layoutData;
    /// Where the layout was read or named ("from the X server"), for the diagnostics; empty when
    /// the system does not say.
    std::string origin{};
};

/// The modifier key state a translation takes: the high byte of the platform's modifiers.
namespace ModifierKeyState {
inline constexpr std::uint32_t command = 1;
inline constexpr std::uint32_t shift = 2;
inline constexpr std::uint32_t option = 8;
} // namespace ModifierKeyState

/// The physical kind of a keyboard type, as four-character codes.
namespace KeyboardLayoutType {
inline constexpr std::uint32_t ansi = 0x414E5349; // 'ANSI'
inline constexpr std::uint32_t iso = 0x49534F20;  // 'ISO '
inline constexpr std::uint32_t jis = 0x4A495320;  // 'JIS '
} // namespace KeyboardLayoutType

enum class KeyAction { down = 0, up = 1, autoKey = 2 };

/// Translation options: dead keys type their accent at once instead of starting a sequence.
inline constexpr std::uint32_t translateNoDeadKeys = 1;

/// The outcome of one translation: 0 or an error status, and the text typed (UTF-16).
struct KeyTranslation {
    std::int32_t status = 0;
    std::u16string text;
    bool operator==(const KeyTranslation&) const = default;
};

class KeyboardLayouts {
public:
    /// Keeps an input-source observation alive; destroying it ends it without waiting for a
    /// notice in progress.
    using Observation = Subscription;

    virtual ~KeyboardLayouts() = default;

    /// The layout in use; nothing when none is.
    virtual std::optional<KeyboardLayoutSource> currentLayout() = 0;
    /// The type of the keyboard in use.
    virtual std::uint32_t keyboardType() = 0;
    /// The physical kind of `keyboardType`: one of `KeyboardLayoutType`.
    virtual std::uint32_t layoutType(std::uint32_t keyboardType) = 0;
    /// Translates one key press. `deadKeyState` is 0 outside a dead-key sequence; a dead key
    /// answers no text and leaves it non-zero, and the next press completes the sequence. At most
    /// `maxUnits` UTF-16 units are answered.
    virtual KeyTranslation translate(const KeyboardLayoutData& layout, std::uint16_t keyCode,
                                     KeyAction action, std::uint32_t modifierKeyState,
                                     std::uint32_t keyboardType, std::uint32_t options,
                                     std::uint32_t& deadKeyState, std::size_t maxUnits) = 0;
    /// Calls `changed` on `queue` each time the user selects another input source.
    [[nodiscard]] virtual Observation observeInputSourceChanges(std::shared_ptr<WorkQueue> queue,
                                                                std::function<void()> changed) = 0;
};

} // namespace kestrova::platform
