/*
 * Asks where to save a text file without blocking: `begin` sets up a Qt dialog and shows it, and
 * the answer reaches the completion later through the dialog's `finished` signal.
 */
#include "ui/ports/QtSavePanel.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace kestrova::ui {

namespace {

/// The person's documents folder, or their home without one; never the folder the program was
/// started from, which the dialog would show otherwise.
QString startingFolder() {
    // Qt can name a documents folder that does not exist, so the disk is checked too.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

} // namespace

void QtSavePanel::begin(const std::string& proposedName, Completion completion) {
    // The `QPointer` turns null once the window is destroyed; the completion is then never called.
    if (window_ == nullptr) {
        return;
    }
    auto* dialog = new QFileDialog(window_);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setMimeTypeFilters({QStringLiteral("text/plain")});
    dialog->setDefaultSuffix(QStringLiteral("txt"));
    dialog->setDirectory(startingFolder());
    dialog->selectFile(QString::fromStdString(proposedName));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // `finished` comes for a cancel as well as a save, so a cancelled dialog still answers, with
    // `std::nullopt`.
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
