#include "ui/simulatedmail/MailKeyPress.hpp"

#include "ui/panels/QtKeys.hpp"

namespace kestrova::ui::MailKeyPress {

std::optional<sim::FakeEventServices::Key> key(int qtKey, Qt::KeyboardModifiers modifiers, bool autorepeat,
                                               const LayoutScan& layout) {
    const std::optional<std::uint16_t> code = QtKeys::keyCode(qtKey, layout);
    if (!code) {
        return std::nullopt;
    }
    return sim::FakeEventServices::Key{
        .keyCode = *code, .flags = QtKeys::eventFlags(qtKey, modifiers), .autorepeat = autorepeat};
}

} // namespace kestrova::ui::MailKeyPress
