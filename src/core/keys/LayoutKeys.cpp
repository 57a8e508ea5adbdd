#include "core/keys/LayoutKeys.hpp"

namespace kestrova {

std::string Keystroke::label() const {
    // Linux keyboards have no Option key: its layer is the one AltGr reaches.
    std::string text;
    if (modifiers.contains(Modifiers::option)) {
        text += "AltGr+";
    }
    if (modifiers.contains(Modifiers::shift)) {
        text += "Shift+";
    }
    return text + keyCap;
}

std::optional<std::string> KeyLabel::note() const {
    if (unreachable) {
        return std::string(notOnLayout);
    }
    return keystroke;
}

std::string KeyLabel::text() const {
    const std::optional<std::string> shownNote = note();
    if (!shownNote) {
        return keys;
    }
    return keys + "  (" + *shownNote + ")";
}

} // namespace kestrova
