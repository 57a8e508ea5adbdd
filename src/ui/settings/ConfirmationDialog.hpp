#pragma once

#include <QMessageBox>
#include <functional>
#include <string_view>

namespace kestrova::ui {

/// A question attached to its window with one destructive button and Cancel. Only the destructive
/// button calls `onConfirm`, once the question has closed; any other way out (Cancel, Esc,
/// closing) does nothing.
class ConfirmationDialog : public QMessageBox {
public:
    ConfirmationDialog(std::string_view title, std::string_view destructiveTitle, QWidget* parent);

    /// Changes the message in place; also while the dialog shows.
    void setMessage(std::string_view message);
    void setOnConfirm(std::function<void()> onConfirm) { onConfirm_ = std::move(onConfirm); }
    /// Shows the dialog without blocking.
    void ask();
    QAbstractButton* destructiveButton() const { return destructive_; }

private:
    QAbstractButton* destructive_;
    std::function<void()> onConfirm_;
    bool confirmed_ = false;
};

} // namespace kestrova::ui
