#include "ui/simulatedmail/MailKeyPress.hpp"

#include <QString>
#include <array>
#include <utility>

namespace kestrova::ui::MailKeyPress {

namespace {

constexpr platform::EventFlags shiftFlag = 0x20000;
constexpr platform::EventFlags controlFlag = 0x40000;
constexpr platform::EventFlags optionFlag = 0x80000;
constexpr platform::EventFlags commandFlag = 0x100000;

/// Keys that type no character, by their Mac key code.
std::optional<std::uint16_t> functionKeyCode(int qtKey) {
    static constexpr std::array<std::pair<int, std::uint16_t>, 16> codes{{
        {Qt::Key_Return, 36},
        {Qt::Key_Enter, 76},
        {Qt::Key_Tab, 48},
        {Qt::Key_Backtab, 48},
        {Qt::Key_Space, 49},
        {Qt::Key_Backspace, 51},
        {Qt::Key_Escape, 53},
        {Qt::Key_Delete, 117},
        {Qt::Key_Home, 115},
        {Qt::Key_End, 119},
        {Qt::Key_PageUp, 116},
        {Qt::Key_PageDown, 121},
        {Qt::Key_Left, 123},
        {Qt::Key_Right, 124},
        {Qt::Key_Down, 125},
        {Qt::Key_Up, 126},
    }};
    for (const auto& [key, code] : codes) {
        if (key == qtKey) {
            return code;
        }
    }
    return std::nullopt;
}

/// The key that types `character` on the plain layer, else on the Shift layer.
std::optional<std::uint16_t> characterKeyCode(const std::string& character, const LayoutScan& layout) {
    for (LayoutScan::Layer layer : {LayoutScan::Layer::plain, LayoutScan::Layer::shift}) {
        for (std::uint16_t code = 0; code < LayoutScan::keyCount; ++code) {
            if (layout.character(code, layer) == character) {
                return code;
            }
        }
    }
    return std::nullopt;
}

platform::EventFlags flagsOf(Qt::KeyboardModifiers modifiers) {
    static constexpr std::array<std::pair<Qt::KeyboardModifier, platform::EventFlags>, 4> masks{{
        {Qt::ShiftModifier, shiftFlag},
        {Qt::ControlModifier, commandFlag},
        {Qt::MetaModifier, controlFlag},
        {Qt::AltModifier, optionFlag},
    }};
    platform::EventFlags flags = 0;
    for (const auto& [modifier, flag] : masks) {
        if (modifiers.testFlag(modifier)) {
            flags |= flag;
        }
    }
    return flags;
}

} // namespace

std::optional<sim::FakeEventServices::Key> key(int qtKey, Qt::KeyboardModifiers modifiers, bool autorepeat,
                                               const LayoutScan& layout) {
    std::optional<std::uint16_t> code = functionKeyCode(qtKey);
    // Qt names printable keys by their unshifted Latin character (upper case for letters).
    if (!code && qtKey > 0x20 && qtKey < 0x7f) {
        code = characterKeyCode(QString(QChar(qtKey)).toLower().toStdString(), layout);
    }
    if (!code) {
        return std::nullopt;
    }
    return sim::FakeEventServices::Key{
        .keyCode = *code, .flags = flagsOf(modifiers), .autorepeat = autorepeat};
}

} // namespace kestrova::ui::MailKeyPress
