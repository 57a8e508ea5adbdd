#pragma once

#include "app/onboarding/AccessibilitySheetModel.hpp"

#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace kestrova::ui {

/// The Accessibility window's content: why access is needed while it is not granted, a status row that
/// follows the model live (off, waiting, on), the hint that offers resetting the privacy entry while the
/// model says the grant is stuck, and the buttons of the model's state, with Return and Escape pressing the
/// default and cancel buttons. 460 points wide; it grows and shrinks downward as the hint comes and
/// goes.
class AccessibilityView final : public QWidget {
public:
    static constexpr int fixedWidth = 460;

    /// What a button or key asks for.
    using Act = std::function<void(AccessibilitySheetModel::Action)>;

    AccessibilityView(std::shared_ptr<AccessibilitySheetModel> model, Act act, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    /// Shows the model's state.
    void refresh();
    void run(AccessibilitySheetModel::Action action) const;

    std::shared_ptr<AccessibilitySheetModel> model_;
    Act act_;
    QLabel* title_;
    QLabel* explanation_;
    QWidget* statusRow_ = nullptr;
    QWidget* stuckHint_ = nullptr;
    QWidget* buttons_ = nullptr;
    QVBoxLayout* layout_;
};

} // namespace kestrova::ui
