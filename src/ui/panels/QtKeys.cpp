/*
 * Translates keys and modifiers between Qt's terms and Mac key codes and flags, in both
 * directions. Keys with fixed codes sit in one constant table, searched by Qt key for an incoming
 * event, or by key code and characters when a press has to be turned back into a Qt one. Other
 * printable keys depend on the layout and are found by scanning its layers. Modifiers have one
 * table per direction, and the two must stay mirror images.
 */
#include "ui/panels/QtKeys.hpp"

#include "platform/events/EventFlag.hpp"

#include <QString>
#include <array>
#include <string>
#include <utility>

namespace kestrova::ui::QtKeys {

namespace {

// Row order matters where rows share a key code: Tab and Back Tab are both 48, and `specialKeyOf`
// falls back to the earlier one.
constexpr SpecialKey specialKeys[] = {
    {Qt::Key_Return, 36, "\r", false},           {Qt::Key_Enter, 76, "\x03", false},
    {Qt::Key_Escape, 53, "\x1b", false},         {Qt::Key_Tab, 48, "\t", false},
    {Qt::Key_Backtab, 48, "\x19", false},        {Qt::Key_Space, 49, " ", false},
    {Qt::Key_Backspace, 51, "\x7f", false},      {Qt::Key_Delete, 117, "\xef\x9c\xa8", true},
    {Qt::Key_Left, 123, "\xef\x9c\x82", true},   {Qt::Key_Right, 124, "\xef\x9c\x83", true},
    {Qt::Key_Down, 125, "\xef\x9c\x81", true},   {Qt::Key_Up, 126, "\xef\x9c\x80", true},
    {Qt::Key_PageUp, 116, "\xef\x9c\xac", true}, {Qt::Key_PageDown, 121, "\xef\x9c\xad", true},
    {Qt::Key_Home, 115, "\xef\x9c\xa9", true},   {Qt::Key_End, 119, "\xef\x9c\xab", true},
};

constexpr std::array<std::pair<Qt::KeyboardModifier, platform::EventFlags>, 4> modifierTable{{
    {Qt::ShiftModifier, platform::EventFlag::shift},
    {Qt::ControlModifier, platform::EventFlag::command},
    {Qt::MetaModifier, platform::EventFlag::control},
    {Qt::AltModifier, platform::EventFlag::option},
}};

/// The key that types `character` on the plain layer, else on the Shift layer.
std::optional<std::uint16_t> characterKeyCode(const std::string& character, const LayoutScan& layout) {
    // The whole plain layer is searched before the Shift layer, so a character on both gets the
    // key that needs no Shift; within a layer the lowest code wins.
    for (LayoutScan::Layer layer : {LayoutScan::Layer::plain, LayoutScan::Layer::shift}) {
        for (std::uint16_t code = 0; code < LayoutScan::keyCount; ++code) {
            if (layout.character(code, layer) == character) {
                return code;
            }
        }
    }
    return std::nullopt;
}

} // namespace

const SpecialKey* specialKey(int qtKey) {
    for (const SpecialKey& special : specialKeys) {
        if (special.key == qtKey) {
            return &special;
        }
    }
    return nullptr;
}

const SpecialKey* specialKeyOf(std::uint16_t keyCode, std::string_view characters) {
    const SpecialKey* first = nullptr;
    for (const SpecialKey& special : specialKeys) {
        if (special.keyCode != keyCode) {
            continue;
        }
        if (special.characters == characters) {
            return &special;
        }
        // Code 48 with "\x19" has returned Back Tab above; 48 with unknown characters, say "x",
        // ends on Tab, the row kept here.
        if (first == nullptr) {
            first = &special;
        }
    }
    return first;
}

std::optional<std::uint16_t> printableKeyCode(int qtKey, const LayoutScan& layout) {
    // Qt's printable keys are the Unicode scalars of the Basic Multilingual Plane.
    if (qtKey <= 0x20 || qtKey > 0xffff || !QChar(qtKey).isPrint()) {
        return std::nullopt;
    }
    // Qt::Key_A is 0x41, "A"; lowered to "a", it can match the plain layer first.
    return characterKeyCode(QString(QChar(qtKey)).toLower().toStdString(), layout);
}

platform::EventFlags modifierFlags(Qt::KeyboardModifiers modifiers) {
    platform::EventFlags flags = 0;
    // Modifiers outside the table, such as the keypad's or AltGr's, leave no flag; `flagsOf` and
    // `platformKey` read those from the event themselves.
    for (const auto& [modifier, flag] : modifierTable) {
        if (modifiers.testFlag(modifier)) {
            flags |= flag;
        }
    }
    return flags;
}

Qt::KeyboardModifiers qtModifiers(Modifiers modifiers) {
    Qt::KeyboardModifiers qt;
    const std::pair<Modifiers, Qt::KeyboardModifier> table[] = {
        {Modifiers::shift, Qt::ShiftModifier},
        {Modifiers::command, Qt::ControlModifier},
        {Modifiers::control, Qt::MetaModifier},
        {Modifiers::option, Qt::AltModifier},
    };
    for (const auto& [modifier, qtModifier] : table) {
        if (modifiers.contains(modifier)) {
            qt |= qtModifier;
        }
    }
    return qt;
}

} // namespace kestrova::ui::QtKeys
