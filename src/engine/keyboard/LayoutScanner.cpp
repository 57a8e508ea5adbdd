/*
 * Turns the current keyboard layout into a `LayoutFallback` by asking the system what keys type on
 * each modifier layer. `rescan` does the work: it fetches the layout, collects its dead keys and
 * gives `LayoutScan::fromCharacters` a function that translates one key on one layer. The observer
 * and the setters first update the fields that `rescan` reads, then call it. Each scan replaces
 * the whole fallback, so nothing of an earlier layout stays behind.
 */
#include "engine/keyboard/LayoutScanner.hpp"

#include "core/keymap/BaseKeymaps.hpp"

#include <unicode/unistr.h>

namespace kestrova {

using platform::KeyAction;
using Layer = LayoutScan::Layer;

namespace {

constexpr std::size_t maxUnits = 4;
constexpr std::uint16_t spaceKeyCode = 49;
constexpr std::uint16_t lastDeadKeyCandidate = 50;

std::uint32_t modifierKeyState(Layer layer) {
    namespace mods = platform::ModifierKeyState;
    switch (layer) {
    case Layer::plain:
        return 0;
    case Layer::shift:
        return mods::shift;
    case Layer::option:
        return mods::option;
    case Layer::optionShift:
        return mods::option | mods::shift;
    case Layer::command:
        return mods::command;
    case Layer::commandShift:
        return mods::command | mods::shift;
    }
    // Reached only by a value outside the cases above. With no default case, a compiler can warn
    // when a new layer is left out.
    return 0;
}

std::string utf8(const std::u16string& units) {
    std::string text;
    // ICU turns an unpaired surrogate into U+FFFD, so the result is valid UTF-8 even when the
    // units are not valid UTF-16.
    icu::UnicodeString(units.data(), static_cast<int32_t>(units.size())).toUTF8String(text);
    return text;
}

KeyboardKind kindOf(std::uint32_t layoutType) {
    switch (layoutType) {
    case platform::KeyboardLayoutType::iso:
        return KeyboardKind::iso;
    case platform::KeyboardLayoutType::jis:
        return KeyboardKind::jis;
    default:
        // Any type other than ISO or JIS counts as ANSI, an unknown one included.
        return KeyboardKind::ansi;
    }
}

/// What the key types on the layer: nothing when it fails or starts a dead-key sequence there.
std::string characters(platform::KeyboardLayouts& layouts, const platform::KeyboardLayoutData& layout,
                       std::uint32_t keyboardType, std::uint16_t keyCode, Layer layer) {
    std::uint32_t deadKeyState = 0;
    const auto first = layouts.translate(layout, keyCode, KeyAction::down, modifierKeyState(layer),
                                         keyboardType, 0, deadKeyState, maxUnits);
    // The first call serves only to detect a dead key, which shows as a non-zero state after the
    // press. The text comes from the second call, made with dead keys turned off.
    if (first.status != 0 || deadKeyState != 0) {
        return "";
    }
    deadKeyState = 0;
    const auto plain = layouts.translate(layout, keyCode, KeyAction::down, modifierKeyState(layer),
                                         keyboardType, platform::translateNoDeadKeys, deadKeyState, maxUnits);
    return plain.status == 0 ? utf8(plain.text) : "";
}

} // namespace

LayoutScanner::LayoutScanner(platform::KeyboardLayouts& layouts,
                             std::shared_ptr<platform::MainQueue> mainQueue)
    : layouts_(layouts), fallback_(LayoutFallback::none()), keymapCharacters_(Keymap::characters()),
      keyboardType_(layouts.keyboardType()) {
    rescan();
    // Work queued for a scanner that is gone finds its observation stopped and does nothing.
    observation_ = layouts_.observeInputSourceChanges(std::move(mainQueue), [this] {
        // A new keymap may be for another keyboard, as a pc105 one is for an ISO keyboard.
        if (const std::uint32_t keyboardType = layouts_.keyboardType(); keyboardType != 0) {
            // Set directly, not through `noteKeyboardType`, which returns early on an unchanged
            // type: the layout may have changed while the keyboard did not, so the scan below must
            // run either way. A type of 0 keeps the last known one.
            keyboardType_ = keyboardType;
        }
        rescan();
    });
}

void LayoutScanner::setKeymapCharacters(std::set<std::string> characters) {
    if (characters == keymapCharacters_) {
        return;
    }
    keymapCharacters_ = std::move(characters);
    rescan();
}

void LayoutScanner::noteKeyboardType(std::uint32_t keyboardType) {
    // Without this test, each key event passed in would cost a full scan.
    if (keyboardType == 0 || keyboardType == keyboardType_) {
        return;
    }
    keyboardType_ = keyboardType;
    rescan();
}

void LayoutScanner::rescan() {
    const auto source = layouts_.currentLayout();
    if (!source || !source->layoutData) {
        fallback_ = LayoutFallback::none();
        return;
    }
    const platform::KeyboardLayoutData& layout = *source->layoutData;
    const std::uint32_t keyboardType = keyboardType_;
    // The function passed here borrows local variables, so it may be called only until
    // `fromCharacters` returns.
    LayoutScan scan = LayoutScan::fromCharacters(
        source->id, kindOf(layouts_.layoutType(keyboardType)), deadKeyCaps(layouts_, layout, keyboardType),
        [&](std::uint16_t keyCode, Layer layer) {
            return characters(layouts_, layout, keyboardType, keyCode, layer);
        });
    scan.layoutName = source->localizedName;
    scan.layoutOrigin = source->origin;
    fallback_ = LayoutFallback(std::move(scan), keymapCharacters_);
}

std::map<std::uint16_t, std::string> LayoutScanner::deadKeyCaps(platform::KeyboardLayouts& layouts,
                                                                const platform::KeyboardLayoutData& layout,
                                                                std::uint32_t keyboardType) {
    std::map<std::uint16_t, std::string> caps;
    for (std::uint16_t keyCode = 0; keyCode <= lastDeadKeyCandidate; ++keyCode) {
        for (const Layer layer : {Layer::plain, Layer::shift}) {
            if (caps.contains(keyCode)) {
                break;
            }
            // Starts at 0 for each key and layer, so that an unfinished sequence cannot leak into
            // the next translation.
            std::uint32_t deadKeyState = 0;
            const auto first = layouts.translate(layout, keyCode, KeyAction::down, modifierKeyState(layer),
                                                 keyboardType, 0, deadKeyState, maxUnits);
            if (first.status != 0 || deadKeyState == 0) {
                continue;
            }
            // Passes on the state the dead key left, so that Space completes its sequence and
            // yields the bare accent. Space is pressed without modifiers for the Shift layer too.
            // A key dead only with Shift leaves state 0 on the plain layer, goes on to Shift and
            // gets its text there.
            const auto space = layouts.translate(layout, spaceKeyCode, KeyAction::down, 0, keyboardType, 0,
                                                 deadKeyState, maxUnits);
            if (space.status == 0 && !space.text.empty()) {
                caps[keyCode] = utf8(space.text);
            }
        }
    }
    return caps;
}

} // namespace kestrova
