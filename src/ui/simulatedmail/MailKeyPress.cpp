/*
 * Turns a Qt key event into the fake event services' key, with the code and flags from
 * `platformKey` and the rest from the event and the caller.
 */
#include "ui/simulatedmail/MailKeyPress.hpp"

#include "ui/panels/KeyEventTranslation.hpp"

namespace kestrova::ui::MailKeyPress {

std::optional<sim::FakeEventServices::Key> key(const QKeyEvent& event, const LayoutScan& layout,
                                               std::uint32_t keyboardType) {
    const PlatformKey pressed = platformKey(event, layout);
    // Tests for presence, not value: code 0, the Mac's A key, passes.
    if (!pressed.keyCode) {
        return std::nullopt;
    }
    return sim::FakeEventServices::Key{.keyCode = *pressed.keyCode,
                                       .flags = pressed.flags,
                                       .autorepeat = event.isAutoRepeat(),
                                       .keyboardType = keyboardType,
                                       .characters = event.text().toStdString()};
}

} // namespace kestrova::ui::MailKeyPress
