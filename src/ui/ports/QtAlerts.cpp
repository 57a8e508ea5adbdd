#include "ui/ports/QtAlerts.hpp"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace kestrova::ui {

bool QtAlerts::runWarning(const Warning& warning) {
    QMessageBox box(QMessageBox::Warning, QString(), QString::fromStdString(warning.messageText));
    box.setInformativeText(QString::fromStdString(warning.informativeText));
    // The texts come from Mail's messages: no markup in them is ever read.
    for (QLabel* label : box.findChildren<QLabel*>()) {
        label->setTextFormat(Qt::PlainText);
    }
    QPushButton* confirm =
        box.addButton(QString::fromStdString(warning.confirmTitle), QMessageBox::AcceptRole);
    QPushButton* cancel =
        box.addButton(QString::fromUtf8(cancelTitle.data(), static_cast<qsizetype>(cancelTitle.size())),
                      QMessageBox::RejectRole);
    box.setDefaultButton(confirm);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == confirm;
}

} // namespace kestrova::ui
