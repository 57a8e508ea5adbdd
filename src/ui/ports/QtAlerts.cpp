/*
 * Shows modal message boxes that hold the caller in a nested event loop until the user answers.
 * Both kinds of box get their icon and texts from one helper, and a warning comes down to whether
 * its first button was clicked.
 */
#include "ui/ports/QtAlerts.hpp"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace kestrova::ui {

namespace {

/// The texts come from Mail's messages and the user's files: no markup in them is ever read.
void showPlain(QMessageBox& box, const std::string& messageText, const std::string& informativeText) {
    box.setIcon(QMessageBox::Warning);
    box.setText(QString::fromStdString(messageText));
    box.setInformativeText(QString::fromStdString(informativeText));
    // Runs after both texts are set, since the box makes the informative label only when given
    // that text; a label missed here would still detect markup, so `<b>` would turn bold.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
    }
}

} // namespace

bool QtAlerts::runWarning(const Warning& warning) {
    QMessageBox box;
    showPlain(box, warning.messageText, warning.informativeText);
    QPushButton* confirm =
        box.addButton(QString::fromStdString(warning.confirmTitle), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QString::fromStdString(warning.secondTitle), QMessageBox::RejectRole);
    box.setDefaultButton(confirm);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == confirm;
}

void QtAlerts::runNotice(const Notice& notice) {
    QMessageBox box;
    showPlain(box, notice.messageText, notice.informativeText);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

} // namespace kestrova::ui
