#pragma once

#include "app/panels/CardWindow.hpp"
#include "ui/panels/GlassBackground.hpp"

#include <QWidget>

namespace kestrova::ui {

/// The window of the small cards that float over Mail (the coach card, the problem pill, the
/// VoiceOver tip): frameless, above other windows, never taking focus or activating the
/// application, so the keyboard stays with Mail while a card shows. A card puts its widgets into
/// `contentWidget()`, inside a rounded translucent background.
class ReminderWindow : public QWidget, public virtual CardWindow {
public:
    explicit ReminderWindow(double cornerRadius);

    QWidget* contentWidget() const { return background_->contentWidget(); }

    void setFrame(const platform::AXRect& frame) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void orderFrontRegardless() override;
    void orderOut() override { hide(); }
    void setAccessibilityLabel(const std::string& label) override;
    /// A translucent frameless window has no shadow of its own here.
    bool hasShadow() const override { return false; }
    void invalidateShadow() override {}

private:
    GlassBackground* background_;
};

} // namespace kestrova::ui
