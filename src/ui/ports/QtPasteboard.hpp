#pragma once

#include "app/ports/Pasteboard.hpp"

namespace kestrova::ui {

/// The general pasteboard as the clipboard of Qt's platform. Main thread only.
class QtPasteboard final : public Pasteboard {
public:
    void replaceWithPlainText(const std::string& text) override;
};

} // namespace kestrova::ui
