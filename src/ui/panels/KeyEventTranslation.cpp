#include "ui/panels/KeyEventTranslation.hpp"

#include "core/keymap/LayoutFallback.hpp"
#include "core/keys/Modifiers.hpp"
#include "platform/events/EventFlag.hpp"
#include "platform/keyboard/MacKeyCodes.hpp"
#include "ui/panels/QtKeys.hpp"

#include <QGuiApplication>
#include <QString>
#include <array>
#include <optional>
#include <utility>

namespace kestrova::ui {

namespace {

// Where X11's modifier state, and an xkb one, keep Caps Lock.
constexpr quint32 lockMask = 0x2;

/// The layout `readKeysOn` names.
const LayoutScanner* keysLayout = nullptr;
/// The keymap `readScanCodesOn` names.
const platform::CompositorKeymap* scanCodesKeymap = nullptr;

/// Whether a key event's native scan code and modifiers are xkb's: on X11 and Wayland, and on the
/// offscreen platform, where only the program's own events carry any (the keys a tour types).
bool platformGivesXkbCodes() {
    const QString platform = QGuiApplication::platformName();
    return platform == "xcb" || platform == "offscreen" || platform.startsWith("wayland");
}

KeyEventFlags flagsOf(const QKeyEvent& event, platform::EventFlags platformFlags) {
    KeyEventFlags flags = keyEventFlags(platformFlags);
    if (event.modifiers().testFlag(Qt::KeypadModifier)) {
        flags = flags | KeyEventFlags::numericPad;
    }
    // Qt reports Caps Lock nowhere else.
    if (platformGivesXkbCodes() && (event.nativeModifiers() & lockMask) != 0) {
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

bool carriesScanCode(const QKeyEvent& event) {
    return platformGivesXkbCodes() && event.nativeScanCode() > xkbKeyCodeOffset;
}

/// Whether the event's scan code names no key of the followed keymap (see `readScanCodesOn`).
bool fromKeymapOfItsOwn(const QKeyEvent& event) {
    return carriesScanCode(event) && scanCodesKeymap != nullptr &&
           !scanCodesKeymap->givesKey(event.nativeScanCode(), event.nativeVirtualKey(),
                                      event.nativeModifiers());
}

/// The Mac key code of the key pressed, from the event's native scan code; nothing where the event
/// carries none or one of another keymap's, and for a modifier key, which only changes the flags.
std::optional<std::uint16_t> physicalKeyCode(const QKeyEvent& event, bool isoKeyboard) {
    if (!carriesScanCode(event) || isModifierKey(event.key()) || fromKeymapOfItsOwn(event)) {
        return std::nullopt;
    }
    return platform::MacKeyCodes::keyCode(event.nativeScanCode() - xkbKeyCodeOffset, isoKeyboard);
}

/// The text a key typed: the event's, else (under Command or Control, which make a control
/// character of it) the character of Qt's key.
QString typedText(const QKeyEvent& event) {
    const QString text = event.text();
    if (!text.isEmpty() && text.front().isPrint()) {
        return text;
    }
    const int key = event.key();
    if (key <= 0x20 || key > 0xffff || !QChar(key).isPrint()) {
        return {};
    }
    return QString(QChar(key)).toLower();
}

/// A key from a keyboard with a keymap of its own, which puts its keys anywhere, as the key and the
/// Shift and Option that type its text on `layout`, with the other modifiers `held`; nothing where
/// the layout cannot type it.
std::optional<PlatformKey> keyTypingText(const QKeyEvent& event, const LayoutScan& layout,
                                         platform::EventFlags held) {
    const QString text = typedText(event);
    if (text.isEmpty()) {
        return std::nullopt;
    }
    const auto keystroke = LayoutFallback(layout, {})
                               .keystrokeTyping(text.toStdString(), (held & platform::EventFlag::shift) != 0);
    if (!keystroke) {
        return std::nullopt;
    }
    platform::EventFlags flags = held & ~platform::EventFlags{platform::EventFlag::shift};
    if (keystroke->modifiers.contains(Modifiers::shift)) {
        flags |= platform::EventFlag::shift;
    }
    if (keystroke->modifiers.contains(Modifiers::option)) {
        flags |= platform::EventFlag::option;
    }
    return PlatformKey{nullptr, keystroke->keyCode, flags};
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

PlatformKey platformKey(const QKeyEvent& event, const LayoutScan& layout) {
    const QtKeys::SpecialKey* special = QtKeys::specialKey(event.key());
    platform::EventFlags flags = QtKeys::modifierFlags(event.modifiers());
    if (special == nullptr && !isModifierKey(event.key()) && fromKeymapOfItsOwn(event)) {
        if (auto typed = keyTypingText(event, layout, flags)) {
            return *typed;
        }
    }
    std::optional<std::uint16_t> keyCode = physicalKeyCode(event, layout.keyboard == KeyboardKind::iso);
    if (!keyCode) {
        keyCode = special != nullptr ? std::optional(special->keyCode)
                                     : QtKeys::printableKeyCode(event.key(), layout);
    }
    if (special != nullptr && special->isFunctionKey) {
        flags |= platform::EventFlag::secondaryFunction;
    }
    // The third level is Option's layer: Qt names AltGr as no modifier of its own.
    if (event.modifiers().testFlag(Qt::GroupSwitchModifier) ||
        (platformGivesXkbCodes() && (event.nativeModifiers() & levelThreeModifierMask) != 0)) {
        flags |= platform::EventFlag::option;
    }
    return {special, keyCode, flags};
}

KeyEvent keyEventFrom(const QKeyEvent& event, const LayoutScan& layout) {
    const PlatformKey key = platformKey(event, layout);
    const std::string ignoring = charactersIgnoringModifiers(event, key.special);
    const QString text = event.text();
    return {key.keyCode.value_or(0),
            text.isEmpty() ? ignoring : text.toStdString(),
            ignoring,
            flagsOf(event, key.flags),
            event.isAutoRepeat(),
            event.type() == QEvent::KeyPress && !isModifierKey(event.key())};
}

KeyEvent keyEventFrom(const QKeyEvent& event) {
    return keyEventFrom(event, keysLayout != nullptr ? keysLayout->fallback().scan() : LayoutScan::empty());
}

void readKeysOn(const LayoutScanner* layout) {
    keysLayout = layout;
}

void readScanCodesOn(const platform::CompositorKeymap* keymap) {
    scanCodesKeymap = keymap;
}

} // namespace kestrova::ui
