#include "ui/simulatedmail/MailKeyPress.hpp"

#include "ui/panels/KeyEventTranslation.hpp"
#include "ui/panels/QtKeys.hpp"

namespace kestrova::ui::MailKeyPress {

std::optional<sim::FakeEventServices::Key> key(const QKeyEvent& event, const LayoutScan& layout,
                                               std::uint32_t keyboardType) {
    std::optional<std::uint16_t> code = physicalKeyCode(event, layout.keyboard == KeyboardKind::iso);
    if (!code) {
        code = QtKeys::keyCode(event.key(), layout);
    }
    if (!code) {
        return std::nullopt;
    }
    return sim::FakeEventServices::Key{.keyCode = *code,
                                       .flags = eventFlags(event),
                                       .autorepeat = event.isAutoRepeat(),
                                       .keyboardType = keyboardType,
                                       .characters = event.text().toStdString()};
}

} // namespace kestrova::ui::MailKeyPress
