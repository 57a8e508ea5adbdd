#pragma once

#include "platform/ax/AXValue.hpp"
#include "ui/panels/GlassBackground.hpp"

#include <QWidget>

namespace kestrova::ui {

/// The window of the small cards that float over Mail (the coach card, the problem pill, the
/// VoiceOver tip): frameless, above other windows, never taking focus or activating the
/// application, so the keyboard stays with Mail while a card shows. A card puts its widgets into
/// `contentWidget()`, inside a rounded translucent background.
class ReminderWindow : public QWidget {
public:
    explicit ReminderWindow(double cornerRadius);

    QWidget* contentWidget() const { return background_->contentWidget(); }

    /// In points, origin at the bottom left of the primary screen.
    void setFrame(const platform::AXRect& frame);
    /// Shows the card above other windows without activating the application.
    void orderFrontRegardless();
    void orderOut() { hide(); }

private:
    GlassBackground* background_;
};

} // namespace kestrova::ui
