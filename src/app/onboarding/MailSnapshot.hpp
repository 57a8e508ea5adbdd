#pragma once

#include "platform/ax/AXValue.hpp"

#include <optional>

namespace kestrova {

/// Whether Mail is frontmost and, only then, its main window's frame in screen coordinates.
struct MailSnapshot {
    bool isFrontmost = false;
    std::optional<platform::AXRect> windowFrame;

    bool operator==(const MailSnapshot&) const = default;
};

} // namespace kestrova
