/*
 * Opens the save panel under a temporary home folder and inspects the Qt dialog it makes for the
 * folder and file name offered. The two passes differ only in whether a Documents folder exists,
 * which decides between that folder and home itself.
 */
#include "ui/ports/QtSavePanel.hpp"

#include "support/platform/ScopedEnvironment.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <QFileDialog>
#include <QWidget>
#include <filesystem>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

TEST(QtSavePanel, OpensInTheDocumentsFolderElseHomeNotWhereTheProgramStarted) {
    for (const bool hasDocuments : {false, true}) {
        SCOPED_TRACE(hasDocuments ? "with a documents folder" : "without one");
        TemporaryFolder home;
        ScopedEnvironment environment;
        environment.set("HOME", home.path().c_str());
        // No folder names of the desktop's own: documents are in "Documents".
        environment.set("XDG_CONFIG_HOME", (home.path() / "config").c_str());
        const std::filesystem::path documents = home.path() / "Documents";
        if (hasDocuments) {
            std::filesystem::create_directory(documents);
        }
        // If the tests ran from the temporary home, a dialog that merely opened in the current
        // folder would pass the case without documents.
        ASSERT_NE(std::filesystem::current_path(), home.path());

        QWidget window;
        QtSavePanel panel(window);
        panel.begin("Kestrova Diagnostics.txt", [](const auto&) {});
        // The dialog is looked up among the window's children, so the panel has to parent it
        // there.
        auto* dialog = window.findChild<QFileDialog*>();
        ASSERT_NE(dialog, nullptr);
        const std::filesystem::path expected = hasDocuments ? documents : home.path();
        EXPECT_EQ(dialog->directory().absolutePath().toStdString(), expected.string());
        ASSERT_FALSE(dialog->selectedFiles().isEmpty());
        EXPECT_EQ(dialog->selectedFiles().front().toStdString(),
                  (expected / "Kestrova Diagnostics.txt").string());
        dialog->reject();
    }
}

} // namespace
} // namespace kestrova::ui
