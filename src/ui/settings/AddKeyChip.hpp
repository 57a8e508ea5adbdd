#pragma once

#include "app/settings/KeyChipState.hpp"

#include <QAbstractButton>
#include <functional>

namespace kestrova::ui {

/// The chip after a Command's keys that records one more: dashed while resting, solid in the
/// accent colour while it records.
class AddKeyChip final : public QAbstractButton {
public:
    explicit AddKeyChip(std::function<void()> action, QWidget* parent = nullptr);

    void setState(const AddKeyChipState& state);
    const AddKeyChipState& state() const { return state_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AddKeyChipState state_;
};

} // namespace kestrova::ui
