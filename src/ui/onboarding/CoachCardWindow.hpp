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
    bool installsUpdates() const override { return updatesBox_ != nullptr && updatesBox_->isChecked(); }

private:
    QWidget* stepCard(const CoachContent::Step& step);
    QWidget* loginCard();

    Actions actions_;
    QWidget* card_ = nullptr;
    QCheckBox* updatesBox_ = nullptr;
};

} // namespace kestrova::ui
