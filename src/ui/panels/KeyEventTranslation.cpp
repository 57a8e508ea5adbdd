#include "ui/panels/KeyEventTranslation.hpp"

#include "platform/events/EventFlag.hpp"
#include "platform/keyboard/MacKeyCodes.hpp"
#include "ui/panels/QtKeys.hpp"

#include <QGuiApplication>
#include <array>
#include <map>
#include <optional>
#include <utility>

namespace kestrova::ui {

namespace {

// X11 and Wayland key codes are evdev codes plus 8.
constexpr quint32 xkbOffset = 8;
constexpr std::uint16_t macKeyCodeCount = 128;

/// The Mac key code of an evdev code, from the keyboard table read backwards.
std::optional<std::uint16_t> macKeyCode(quint32 evdevCode) {
    static const std::map<quint32, std::uint16_t> codes = [] {
        std::map<quint32, std::uint16_t> byEvdev;
        for (std::uint16_t code = 0; code < macKeyCodeCount; ++code) {
            if (const auto evdev = platform::MacKeyCodes::evdevCode(code, /*isoKeyboard=*/false)) {
                byEvdev.emplace(*evdev, code);
            }
        }
        return byEvdev;
    }();
    const auto found = codes.find(evdevCode);
    return found == codes.end() ? std::nullopt : std::optional(found->second);
}

bool platformGivesXkbCodes() {
    const QString platform = QGuiApplication::platformName();
    return platform == "xcb" || platform.startsWith("wayland");
}

KeyEventFlags flagsOf(const QKeyEvent& event) {
    KeyEventFlags flags = keyEventFlags(QtKeys::eventFlags(event.key(), event.modifiers()));
    if (event.modifiers().testFlag(Qt::KeypadModifier)) {
        flags = flags | KeyEventFlags::numericPad;
    }
    // The lock bit of X11's modifier state: Qt reports Caps Lock nowhere else.
    constexpr quint32 x11LockMask = 0x2;
    if (platformGivesXkbCodes() && (event.nativeModifiers() & x11LockMask) != 0) {
        flags = flags | KeyEventFlags::capsLock;
    }
    return flags;
}

std::string charactersIgnoringModifiers(const QKeyEvent& event, const QtKeys::SpecialKey* special) {
    const int key = event.key();
    if (special != nullptr) {
        return special->characters;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        const char letter = static_cast<char>('a' + (key - Qt::Key_A));
        return std::string(1,
                           event.modifiers().testFlag(Qt::ShiftModifier) ? char(letter - 'a' + 'A') : letter);
    }
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        return std::string(1, static_cast<char>(key));
    }
    return event.text().toStdString();
}

/// A modifier key alone changes the flags; it is no key press of its own.
bool isModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

KeyEventFlags keyEventFlags(platform::EventFlags flags) {
    static constexpr std::array<std::pair<platform::EventFlags, KeyEventFlags>, 5> members{{
        {platform::EventFlag::shift, KeyEventFlags::shift},
        {platform::EventFlag::control, KeyEventFlags::control},
        {platform::EventFlag::option, KeyEventFlags::option},
        {platform::EventFlag::command, KeyEventFlags::command},
        {platform::EventFlag::secondaryFunction, KeyEventFlags::function},
    }};
    KeyEventFlags result;
    for (const auto& [flag, member] : members) {
        if ((flags & flag) != 0) {
            result = result | member;
        }
    }
    return result;
}

KeyEvent keyEventFrom(const QKeyEvent& event, const LayoutScan& layout) {
    const QtKeys::SpecialKey* special = QtKeys::specialKey(event.key());
    std::optional<std::uint16_t> keyCode;
    if (platformGivesXkbCodes() && event.nativeScanCode() > xkbOffset) {
        keyCode = macKeyCode(event.nativeScanCode() - xkbOffset);
    }
    if (!keyCode) {
        keyCode = QtKeys::keyCode(event.key(), layout);
    }
    const std::string ignoring = charactersIgnoringModifiers(event, special);
    const QString text = event.text();
    return {keyCode.value_or(0),
            text.isEmpty() ? ignoring : text.toStdString(),
            ignoring,
            flagsOf(event),
            event.isAutoRepeat(),
            event.type() == QEvent::KeyPress && !isModifierKey(event.key())};
}

} // namespace kestrova::ui
