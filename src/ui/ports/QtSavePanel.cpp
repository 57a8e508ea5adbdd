#include "ui/ports/QtSavePanel.hpp"

#include <QFileDialog>

namespace kestrova::ui {

void QtSavePanel::begin(const std::string& proposedName, Completion completion) {
    if (window_ == nullptr) {
        return;
    }
    auto* dialog = new QFileDialog(window_);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMimeTypeFilters({QStringLiteral("text/plain")});
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->selectFile(QString::fromStdString(proposedName));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, completion = std::move(completion)](int result) {
                         const QStringList files = dialog->selectedFiles();
                         if (result != QDialog::Accepted || files.isEmpty()) {
                             completion(std::nullopt);
                             return;
                         }
                         completion(std::filesystem::path(files.front().toStdString()));
                     });
    dialog->open();
}

} // namespace kestrova::ui
