#include "ui/settings/ConfirmationDialog.hpp"

#include "ui/settings/FormLabel.hpp"
#include "ui/settings/NamedColor.hpp"

#include <QPushButton>

namespace kestrova::ui {

ConfirmationDialog::ConfirmationDialog(std::string_view title, std::string_view destructiveTitle,
                                       QWidget* parent)
    : QMessageBox(parent) {
    setWindowModality(Qt::WindowModal);
    setIcon(QMessageBox::Warning);
    setTextFormat(Qt::PlainText);
    setText(qString(title));
    QPushButton* destructive = addButton(qString(destructiveTitle), QMessageBox::DestructiveRole);
    paintText(*destructive, NamedColor::orange);
    destructive_ = destructive;
    setDefaultButton(addButton(QMessageBox::Cancel));
    connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
        if (button == destructive_ && onConfirm_) {
            onConfirm_();
        }
    });
}

void ConfirmationDialog::setMessage(std::string_view message) {
    setInformativeText(qString(message));
}

void ConfirmationDialog::ask() {
    open();
}

} // namespace kestrova::ui
