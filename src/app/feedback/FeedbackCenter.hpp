#pragma once

#include "core/feedback/FeedbackSlot.hpp"
#include "platform/ax/AXValue.hpp"

#include <optional>

namespace kestrova {

/// Toasts and the prefix legend over Mail's window, as the application delegate uses them.
class FeedbackCenter {
public:
    virtual ~FeedbackCenter() = default;

    virtual FeedbackSlot& slot() = 0;
    /// Mail's window frame, by which toasts and the legend are placed.
    virtual void setAnchor(std::optional<platform::AXRect> anchor) = 0;
    /// Draws what the slot holds, once per serial.
    virtual void render() = 0;
};

} // namespace kestrova
