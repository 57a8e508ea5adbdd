#pragma once

#include <QAbstractButton>
#include <functional>
#include <string_view>

namespace kestrova::ui {

/// An on/off switch. `setOn` shows a value without calling back; only the user's click (or Space)
/// calls `onToggle` with the new value, which the owner stores and then shows.
class SwitchButton : public QAbstractButton {
public:
    /// `accessibleName` names the switch when its row's label does not, or is hidden.
    explicit SwitchButton(std::string_view accessibleName = {}, QWidget* parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return isChecked(); }
    void setOnToggle(std::function<void(bool)> onToggle) { onToggle_ = std::move(onToggle); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;

private:
    std::function<void(bool)> onToggle_;
};

} // namespace kestrova::ui
