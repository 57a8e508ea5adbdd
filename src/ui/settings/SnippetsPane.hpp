#pragma once

#include "app/ports/Beeper.hpp"
#include "app/settings/SnippetsPaneContent.hpp"
#include "engine/panes/SnippetsPaneModel.hpp"
#include "ui/settings/FormLabel.hpp"
#include "ui/settings/LinkButton.hpp"
#include "ui/settings/SettingsPane.hpp"
#include "ui/settings/SettingsPanes.hpp"
#include "ui/settings/SnippetBodyEditor.hpp"
#include "ui/settings/SnippetRowsModel.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>
#include <unicode/locid.h>

namespace kestrova::ui {

/// The Snippets pane: an explanation while there are no snippets, else the searchable list beside
/// the selected snippet's editor. It draws its model and hands every action to the model, or, for
/// subjects and bodies, to the snippet store.
class SnippetsPane final : public SettingsPane {
public:
    struct Setup {
        SnippetsPaneModel& model;
        /// Where the editor's subject and body edits go: the snippet store.
        std::function<void(const std::string& id, const std::string& subject)> setSubject;
        std::function<void(const std::string& id, const std::string& body)> setBody;
        std::shared_ptr<Beeper> beeper;
        icu::Locale locale;
        /// The snippet picker's key as the keymap in force labels it, asked at every drawing.
        std::function<std::string()> pickerKey;
        /// Brings the pane with the iCloud setting to the front.
        std::function<void()> showSyncSetting;
    };

    explicit SnippetsPane(Setup setup);
    /// The Settings window's maker of the pane: over the Snippets pane model and the snippet
    /// store, naming the snippet picker's chord in force, with the link going to the first pane.
    static PaneMaker maker(std::shared_ptr<Beeper> beeper, icu::Locale locale);

    /// Draws the model's current state, leaving what the user is typing alone unless a change
    /// was refused since the last drawing.
    void refresh() override;
    void dropEdits() override { dropEdits_ = true; }
    /// With nothing selected, the split view selects its first row as it comes on screen.
    void paneShown() override;

    bool showsEmptyState() const;
    QLabel& emptyText() { return *emptyText_; }
    QPushButton& emptyAddButton() { return *emptyAdd_; }
    QLineEdit& searchField() { return *search_; }
    QListView& list() { return *list_; }
    SnippetRowsModel& rows() { return *rows_; }
    QToolButton& addButton() { return *add_; }
    QToolButton& deleteButton() { return *delete_; }
    QLabel& noteLine() { return *noteLine_; }
    QPushButton& syncLink() { return *syncLink_; }
    /// The editor, or "Select a snippet" when nothing is selected.
    bool showsEditor() const;
    QLineEdit& nameField() { return *name_; }
    QLineEdit& subjectField() { return *subject_; }
    SnippetBodyEditor& bodyEditor() { return *body_; }
    /// The problems' messages as listed under the body.
    std::vector<std::string> problemMessages() const;
    QPushButton& insertMarkerButton() { return *insertMarker_; }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    QWidget* makeEmptyState();
    QWidget* makeList();
    QWidget* makeEditor();
    void showProblems(const std::vector<SnippetsPaneContent::Problem>& problems);
    void showEditor(const SnippetsPaneContent::Editor& editor);
    void selectRow(const std::optional<std::size_t>& row);
    void rowMenu(const QPoint& at);
    void deleteSelected();

    Setup setup_;
    bool refreshing_ = false;
    bool dropEdits_ = false;
    std::string editorID_;
    std::vector<SnippetsPaneContent::Problem> problems_;
    QStackedWidget* stack_;
    FormLabel* emptyText_ = nullptr;
    QPushButton* emptyAdd_ = nullptr;
    QLineEdit* search_ = nullptr;
    QListView* list_ = nullptr;
    SnippetRowsModel* rows_ = nullptr;
    QToolButton* add_ = nullptr;
    QToolButton* delete_ = nullptr;
    QWidget* note_ = nullptr;
    FormLabel* noteLine_ = nullptr;
    LinkButton* syncLink_ = nullptr;
    QStackedWidget* detail_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* subject_ = nullptr;
    SnippetBodyEditor* body_ = nullptr;
    QVBoxLayout* problemList_ = nullptr;
    QPushButton* insertMarker_ = nullptr;
};

} // namespace kestrova::ui
