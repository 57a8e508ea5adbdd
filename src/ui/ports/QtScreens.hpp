#pragma once

#include "app/ports/Screens.hpp"

namespace kestrova::ui {

/// The screens Qt knows, the primary one first; the visible frame is the available geometry.
class QtScreens final : public Screens {
public:
    std::vector<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;
};

} // namespace kestrova::ui
