#include "app/settings/KeyChipState.hpp"

namespace kestrova {

KeyChipState::Border KeyChipState::border() const {
    if (recording) {
        return Border::accent;
    }
    return warns ? Border::warning : Border::separator;
}

std::string AddKeyChipState::label() const {
    if (recording) {
        return std::string(KeyChipState::pressAKey);
    }
    return empty ? "Add Key" : "+";
}

} // namespace kestrova
