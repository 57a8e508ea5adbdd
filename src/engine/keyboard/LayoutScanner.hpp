#pragma once

#include "core/keymap/LayoutFallback.hpp"
#include "platform/dispatch/MainQueue.hpp"
#include "platform/keyboard/KeyboardLayouts.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace kestrova {

/// Keeps the layout fallback of the current keyboard layout: scans it at creation, at each change
/// of input source, and when the keyboard type or the keymap's characters change. A failed scan
/// gives `LayoutFallback::none()` rather than an outdated layout. Used on the main thread.
class LayoutScanner {
public:
    /// Scans once and follows input-source changes on `mainQueue`.
    LayoutScanner(platform::KeyboardLayouts& layouts, std::shared_ptr<platform::MainQueue> mainQueue);
    LayoutScanner(const LayoutScanner&) = delete;
    LayoutScanner& operator=(const LayoutScanner&) = delete;

    const LayoutFallback& fallback() const { return fallback_; }
    const std::set<std::string>& keymapCharacters() const { return keymapCharacters_; }
    std::uint32_t keyboardType() const { return keyboardType_; }

    /// Takes the characters of the keymap in force; rescans when they changed.
    void setKeymapCharacters(std::set<std::string> characters);
    /// Takes the keyboard type of a key event; a type of 0 or the same type changes nothing.
    void noteKeyboardType(std::uint32_t keyboardType);
    /// Scans the current layout now.
    void rescan();

    /// By key code 0…50, the text each dead key's sequence gives on its own (the key, then Space),
    /// from its plain layer, else its Shift layer.
    static std::map<std::uint16_t, std::string> deadKeyCaps(platform::KeyboardLayouts& layouts,
                                                            const platform::KeyboardLayoutData& layout,
                                                            std::uint32_t keyboardType);

private:
    platform::KeyboardLayouts& layouts_;
    LayoutFallback fallback_;
    std::set<std::string> keymapCharacters_;
    std::uint32_t keyboardType_;
    // Last, so that following ends before anything else goes.
    platform::KeyboardLayouts::Observation observation_;
};

} // namespace kestrova
