#include "ui/settings/ConfirmationDialog.hpp"

#include "ui/settings/FormLabel.hpp"
#include "ui/settings/NamedColor.hpp"

#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <utility>

namespace kestrova::ui {

namespace {

/// The widest a line of the message may grow before it wraps.
constexpr int widestLine = 420;

} // namespace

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
    // Return confirms and Escape cancels, as the buttons' places promise.
    setDefaultButton(destructive);
    setEscapeButton(addButton(QMessageBox::Cancel));
    connect(this, &QMessageBox::buttonClicked, this,
            [this](QAbstractButton* button) { confirmed_ = button == destructive_; });
    // Once closed, so that an alert the confirmed work brings up never shows under the question.
    connect(this, &QDialog::finished, this, [this] {
        if (std::exchange(confirmed_, false) && onConfirm_) {
            onConfirm_();
        }
    });
}

void ConfirmationDialog::setMessage(std::string_view message) {
    const QString shown = qString(message);
    setInformativeText(shown);
    // The box's own width rule wraps even a short message; it is as wide as its text instead.
    if (auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        label->setMinimumWidth(std::min(label->fontMetrics().horizontalAdvance(shown), widestLine));
    }
}

void ConfirmationDialog::ask() {
    confirmed_ = false;
    open();
    // The keyboard comes with the question, so Return and Escape answer it.
    raise();
    activateWindow();
}

} // namespace kestrova::ui
