#pragma once

#include "app/onboarding/CoachCardView.hpp"
#include "ui/panels/ReminderWindow.hpp"

#include <QCheckBox>

namespace kestrova::ui {

/// The coach card's window: a tour step (key cap, title, detail, progress dots and "Skip tour") or
/// the question about starting at login, 340 points wide. It draws what the coach card decides and
/// forwards its buttons.
class CoachCardWindow final : public ReminderWindow, public CoachCardView {
public:
    CoachCardWindow();

    void setActions(Actions actions) override { actions_ = std::move(actions); }
    void rebuild(const CoachContent& content) override;
    double fittingHeight() override;
    void setFrame(const platform::AXRect& frame) override { ReminderWindow::setFrame(frame); }
    bool isVisible() const override { return QWidget::isVisible(); }
    void orderFrontRegardless() override { ReminderWindow::orderFrontRegardless(); }
    void orderOut() override { ReminderWindow::orderOut(); }
    bool installsUpdates() const override { return updatesBox_ != nullptr && updatesBox_->isChecked(); }
    void setAccessibilityLabel(const std::string& label) override;
    /// A translucent frameless window has no shadow of its own here.
    bool hasShadow() const override { return false; }
    void invalidateShadow() override {}

private:
    QWidget* stepCard(const CoachContent::Step& step);
    QWidget* loginCard();

    Actions actions_;
    QWidget* card_ = nullptr;
    QCheckBox* updatesBox_ = nullptr;
};

} // namespace kestrova::ui
