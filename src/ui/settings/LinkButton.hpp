#pragma once

#include <QPushButton>
#include <string_view>

namespace kestrova::ui {

/// A button drawn as a link: flat, in the accent colour.
class LinkButton : public QPushButton {
public:
    explicit LinkButton(std::string_view text = {}, QWidget* parent = nullptr);
};

} // namespace kestrova::ui
