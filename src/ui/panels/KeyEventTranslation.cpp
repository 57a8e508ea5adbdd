#include "ui/panels/KeyEventTranslation.hpp"

#include "platform/keyboard/MacKeyCodes.hpp"

#include <QGuiApplication>
#include <array>
#include <map>
#include <optional>

namespace kestrova::ui {

namespace {

// X11 and Wayland key codes are evdev codes plus 8.
constexpr quint32 xkbOffset = 8;
constexpr std::uint16_t macKeyCodeCount = 128;

struct SpecialKey {
    Qt::Key key;
    std::uint16_t keyCode;
    const char* characters;
    bool isFunctionKey;
};

// The keys the panels route, with the Mac virtual key codes and characters their presses carry.
constexpr SpecialKey specialKeys[] = {
    {Qt::Key_Return, 36, "\r", false},
    {Qt::Key_Enter, 76, "\x03", false},
    {Qt::Key_Escape, 53, "\x1b", false},
    {Qt::Key_Tab, 48, "\t", false},
    {Qt::Key_Backtab, 48, "\x19", false},
    {Qt::Key_Backspace, 51, "\x7f", false},
    {Qt::Key_Delete, 117, "\xef\x9c\xa8", true},
    {Qt::Key_Left, 123, "\xef\x9c\x82", true},
    {Qt::Key_Right, 124, "\xef\x9c\x83", true},
    {Qt::Key_Down, 125, "\xef\x9c\x81", true},
    {Qt::Key_Up, 126, "\xef\x9c\x80", true},
    {Qt::Key_PageUp, 116, "\xef\x9c\xac", true},
    {Qt::Key_PageDown, 121, "\xef\x9c\xad", true},
    {Qt::Key_Home, 115, "\xef\x9c\xa9", true},
    {Qt::Key_End, 119, "\xef\x9c\xab", true},
};

const SpecialKey* specialKey(int key) {
    for (const SpecialKey& special : specialKeys) {
        if (special.key == key) {
            return &special;
        }
    }
    return nullptr;
}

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

KeyEventFlags flagsOf(const QKeyEvent& event, const SpecialKey* special) {
    const Qt::KeyboardModifiers modifiers = event.modifiers();
    KeyEventFlags flags;
    const std::array<std::pair<Qt::KeyboardModifier, KeyEventFlags>, 5> mapping{{
        {Qt::ShiftModifier, KeyEventFlags::shift},
        {Qt::MetaModifier, KeyEventFlags::control},
        {Qt::AltModifier, KeyEventFlags::option},
        {Qt::ControlModifier, KeyEventFlags::command},
        {Qt::KeypadModifier, KeyEventFlags::numericPad},
    }};
    for (const auto& [qt, flag] : mapping) {
        if (modifiers.testFlag(qt)) {
            flags = flags | flag;
        }
    }
    // The lock bit of X11's modifier state: Qt reports Caps Lock nowhere else.
    constexpr quint32 x11LockMask = 0x2;
    if (platformGivesXkbCodes() && (event.nativeModifiers() & x11LockMask) != 0) {
        flags = flags | KeyEventFlags::capsLock;
    }
    if (special != nullptr && special->isFunctionKey) {
        flags = flags | KeyEventFlags::function;
    }
    return flags;
}

std::string charactersIgnoringModifiers(const QKeyEvent& event, const SpecialKey* special) {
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

KeyEvent keyEventFrom(const QKeyEvent& event) {
    const SpecialKey* special = specialKey(event.key());
    std::optional<std::uint16_t> keyCode;
    if (platformGivesXkbCodes() && event.nativeScanCode() > xkbOffset) {
        keyCode = macKeyCode(event.nativeScanCode() - xkbOffset);
    }
    if (!keyCode && special != nullptr) {
        keyCode = special->keyCode;
    }
    const std::string ignoring = charactersIgnoringModifiers(event, special);
    const QString text = event.text();
    return {keyCode.value_or(0),
            text.isEmpty() ? ignoring : text.toStdString(),
            ignoring,
            flagsOf(event, special),
            event.isAutoRepeat(),
            event.type() == QEvent::KeyPress && !isModifierKey(event.key())};
}

} // namespace kestrova::ui
