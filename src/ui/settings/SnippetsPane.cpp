/*
 * Builds the Snippets pane once, as two nested stacks: the empty state or the split view, and
 * inside the split the editor or a placeholder. What the user does goes to the model, or for
 * subject and body to the setup's callbacks, and the handlers leave the other widgets alone.
 * `refresh` then derives one content value from the model and brings the widgets in line with it,
 * skipping writes that would disturb a caret or a selection. `refreshing_` marks that pass, so the
 * row it selects isn't taken for the user's choice.
 */
#include "ui/settings/SnippetsPane.hpp"

#include "app/settings/KeymapPaneModel.hpp"
#include "app/settings/SettingsPaneModels.hpp"
#include "core/keymap/CommandKeyLabels.hpp"
#include "core/keymap/LayoutFallback.hpp"
#include "ui/panels/SymbolIcons.hpp"
#include "ui/pickers/PickerStyle.hpp"
#include "ui/settings/LinkButton.hpp"
#include "ui/settings/SnippetRowDelegate.hpp"

#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSplitter>

namespace kestrova::ui {

namespace {

constexpr int emptySpacing = 10;
constexpr int emptyMargin = 24;
constexpr int emptyTextWidth = 360;
constexpr int emptySymbolPoints = 34;
constexpr int fieldMargin = 8;
constexpr int barMargin = 4;
constexpr int barButtonWidth = 26;
constexpr int barDividerHeight = 16;
constexpr int snippetsNoteSpacing = 4;
// The list column can be dragged between the least and the most width, and asks for the ideal one
// at the start.
constexpr int listLeast = 200;
constexpr int listIdeal = 230;
constexpr int listMost = 300;
constexpr int editorLeast = 320;
constexpr int editorMargin = 16;
constexpr int editorSpacing = 10;
constexpr int bodyLeast = 180;
constexpr int problemPoints = 12;

QFrame* divider(QFrame::Shape shape) {
    auto* line = new QFrame;
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

QToolButton* barButton(std::string_view symbol, const char* label) {
    auto* button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(SymbolIcons::icon(symbol, barDividerHeight));
    button->setFixedWidth(barButtonWidth);
    // The button shows only a symbol, so the label is given to both screen readers and the
    // tooltip. It is read as Latin-1, so other characters would come out wrong.
    button->setAccessibleName(QString::fromLatin1(label));
    button->setToolTip(QString::fromLatin1(label));
    return button;
}

/// The symbol drawn at `points` in one colour, named on the label so tests can tell the colours
/// apart; drawn at its own size, never scaled, so it stays sharp.
QLabel* symbolLabel(std::string_view symbol, int points, NamedColor color) {
    auto* label = new QLabel;
    QPixmap pixmap(points, points);
    // A new pixmap's contents are undefined until it is filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    PickerStyle::paintSymbol(painter, pixmap.rect(), symbol, points, qColor(color, label->palette()));
    // Painting ends before the label takes the pixmap, because a pixmap should not be copied while
    // a painter is active on it.
    painter.end();
    label->setPixmap(pixmap);
    label->setFixedSize(points, points);
    paintText(*label, color);
    return label;
}

} // namespace

SnippetsPane::SnippetsPane(Setup setup) : setup_(std::move(setup)), stack_(new QStackedWidget) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
    // The order of adding fixes the page numbers: the empty state is 0 and the split view 1, as
    // `refresh` and `showsEmptyState` expect.
    stack_->addWidget(makeEmptyState());

    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    split->addWidget(makeList());
    detail_ = new QStackedWidget;
    detail_->setMinimumWidth(editorLeast);
    // Here too the order counts: the editor is page 0 and the placeholder page 1.
    detail_->addWidget(makeEditor());
    auto* nothing = new FormLabel("Select a snippet", NamedColor::secondary);
    nothing->setAlignment(Qt::AlignCenter);
    detail_->addWidget(nothing);
    split->addWidget(detail_);
    // Only the detail side stretches, so a wider window gives its extra room to the editor.
    split->setStretchFactor(1, 1);
    split->setSizes({listIdeal, width() - listIdeal});
    stack_->addWidget(split);
    // Comes last because it touches widgets from all three builders.
    refresh();
}

PaneMaker SnippetsPane::maker(std::shared_ptr<Beeper> beeper, icu::Locale locale) {
    // The maker keeps its own beeper and locale and hands copies to each pane, so it can be called
    // more than once. The callbacks below hold references into the models, which therefore have to
    // outlive the pane.
    return [beeper = std::move(beeper), locale = std::move(locale)](SettingsPaneModels& models) {
        AppSnippetStore& store = *models.snippetStore;
        SettingsModel& settings = *models.settings;
        KeymapPaneModel& keymapPane = *models.keymap;
        return new SnippetsPane({
            .model = *models.snippets,
            .setSubject = [&store](const std::string& id,
                                   const std::string& subject) { (void)store.setSubject(id, subject); },
            .setBody = [&store](const std::string& id,
                                const std::string& body) { (void)store.setBody(id, body); },
            .beeper = beeper,
            .locale = locale,
            // Said as the help and the picker say it: how this layout presses it.
            .pickerKey =
                [&settings, &keymapPane] {
                    // Read at each call rather than once, so each refresh names the key for the
                    // layout the model reports then. A layout with an empty ID is passed as null.
                    const LayoutFallback layout = keymapPane.keyboardLayout();
                    return CommandKeyLabels::pressedChord(settings.keymap().chord(ChordAction::snippetPicker),
                                                          layout.scan().layoutID.empty() ? nullptr : &layout);
                },
            .showSyncSetting = [&settings] { settings.setPane(SettingsPaneID::kestrova); },
        });
    };
}

QWidget* SnippetsPane::makeEmptyState() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setSpacing(emptySpacing);
    column->setContentsMargins(emptyMargin, emptyMargin, emptyMargin, emptyMargin);
    column->addStretch(1);
    QLabel* symbol = symbolLabel("text.quote", emptySymbolPoints, NamedColor::secondary);
    symbol->setAccessibleName({});
    column->addWidget(symbol, 0, Qt::AlignHCenter);
    column->addWidget(new FormLabel("No Snippets", NamedColor::primary, FormLabel::Font::title), 0,
                      Qt::AlignHCenter);
    // Between two spacers rather than aligned, so the layout gives the wrapped text the height its
    // width needs.
    emptyText_ = new FormLabel({}, NamedColor::secondary);
    // The words are set by `refresh`, since they name the picker's key, which can change.
    emptyText_->setAlignment(Qt::AlignHCenter);
    emptyText_->setMaximumWidth(emptyTextWidth);
    auto* centred = new QHBoxLayout;
    centred->addStretch(0);
    centred->addWidget(emptyText_, 1);
    centred->addStretch(0);
    column->addLayout(centred);
    emptyAdd_ = new QPushButton(QStringLiteral("Add Snippet"));
    connect(emptyAdd_, &QPushButton::clicked, this, [this] { setup_.model.add(); });
    column->addWidget(emptyAdd_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return page;
}

QWidget* SnippetsPane::makeList() {
    auto* column = new QWidget;
    column->setMinimumWidth(listLeast);
    column->setMaximumWidth(listMost);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    search_ = new QLineEdit;
    search_->setPlaceholderText(QStringLiteral("Search"));
    search_->setClearButtonEnabled(true);
    auto* searchBox = new QHBoxLayout;
    searchBox->setContentsMargins(fieldMargin, fieldMargin, fieldMargin, fieldMargin);
    searchBox->addWidget(search_);
    layout->addLayout(searchBox);
    // `textEdited` reports only the user's typing, so the text that `refresh` sets here doesn't
    // come back as a new query.
    connect(search_, &QLineEdit::textEdited, this,
            [this](const QString& text) { setup_.model.setQuery(text.toStdString()); });

    rows_ = new SnippetRowsModel(this);
    list_ = new QListView;
    list_->setModel(rows_);
    // The view doesn't take ownership of a delegate, so the list is made its parent.
    list_->setItemDelegate(new SnippetRowDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Lets the view measure one row and use that height for the rest, which holds because the
    // delegate's height comes from the font alone.
    list_->setUniformItemSizes(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets `eventFilter` see the list's key presses before the list does.
    list_->installEventFilter(this);
    layout->addWidget(list_, 1);
    connect(list_, &QListView::customContextMenuRequested, this, &SnippetsPane::rowMenu);
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& index) {
                // The current row also changes when `refresh` selects one, and becomes invalid
                // when the selection is cleared. Neither is a choice by the user, so neither
                // reaches the model.
                if (!refreshing_ && index.isValid()) {
                    setup_.model.setSelected(index.data(SnippetRowsModel::idRole).toString().toStdString());
                }
            });
    // A reset model gives the view a new selection model only when it is set again; this one stays.

    layout->addWidget(divider(QFrame::HLine));
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(barMargin, barMargin, barMargin, barMargin);
    bar->setSpacing(0);
    add_ = barButton("plus", "Add Snippet");
    delete_ = barButton("minus", "Delete Snippet");
    QFrame* between = divider(QFrame::VLine);
    between->setFixedHeight(barDividerHeight);
    bar->addWidget(add_);
    bar->addWidget(between);
    bar->addWidget(delete_);
    bar->addStretch(1);
    layout->addLayout(bar);
    connect(add_, &QToolButton::clicked, this, [this] { setup_.model.add(); });
    connect(delete_, &QToolButton::clicked, this, &SnippetsPane::deleteSelected);

    // One widget holds the divider, the line and the link, so hiding it removes the whole note
    // along with its spacing.
    note_ = new QWidget;
    auto* noteLayout = new QVBoxLayout(note_);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->setSpacing(0);
    noteLayout->addWidget(divider(QFrame::HLine));
    auto* noteColumn = new QVBoxLayout;
    noteColumn->setContentsMargins(fieldMargin, fieldMargin, fieldMargin, fieldMargin);
    noteColumn->setSpacing(snippetsNoteSpacing);
    noteLine_ = new FormLabel({}, NamedColor::secondary, FormLabel::Font::caption);
    noteColumn->addWidget(noteLine_);
    syncLink_ = new LinkButton;
    syncLink_->setFont(noteLine_->font());
    noteColumn->addWidget(syncLink_, 0, Qt::AlignLeft);
    noteLayout->addLayout(noteColumn);
    layout->addWidget(note_);
    connect(syncLink_, &QPushButton::clicked, this, [this] { setup_.showSyncSetting(); });
    return column;
}

QWidget* SnippetsPane::makeEditor() {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(editorMargin, editorMargin, editorMargin, editorMargin);
    column->setSpacing(editorSpacing);

    auto* form = new QFormLayout;
    name_ = new QLineEdit;
    name_->setPlaceholderText(QStringLiteral("Name"));
    subject_ = new QLineEdit;
    subject_->setPlaceholderText(QStringLiteral("Optional. Filled in only when the message has none."));
    subject_->setAccessibleName(QStringLiteral("Subject"));
    form->addRow(QStringLiteral("Name"), name_);
    form->addRow(QStringLiteral("Subject"), subject_);
    column->addLayout(form);
    connect(name_, &QLineEdit::textEdited, this,
            [this](const QString& text) { setup_.model.setName(text.toStdString()); });
    connect(subject_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The id is looked up at each edit rather than captured, because this one editor serves
        // whichever snippet is selected. With none selected the text goes nowhere.
        if (const auto& id = setup_.model.selected()) {
            setup_.setSubject(*id, text.toStdString());
        }
    });

    body_ = new SnippetBodyEditor(setup_.beeper);
    body_->setMinimumHeight(bodyLeast);
    column->addWidget(body_, 1);
    // Called for the user's edits only: the editor stays silent while it shows a text that came
    // from the model.
    body_->setOnWritten([this](const std::string& body) {
        if (const auto& id = setup_.model.selected()) {
            setup_.setBody(*id, body);
        }
    });

    // Starts empty; `showProblems` fills it and clears it again.
    problemList_ = new QVBoxLayout;
    problemList_->setSpacing(snippetsNoteSpacing);
    column->addLayout(problemList_);

    auto* markerRow = new QHBoxLayout;
    insertMarker_ = new QPushButton(QStringLiteral("Insert Cursor Marker"));
    markerRow->addWidget(insertMarker_, 0, Qt::AlignTop);
    auto* hint =
        new FormLabel(SnippetsPaneContent::markerHint, NamedColor::secondary, FormLabel::Font::caption);
    hint->setAlignment(Qt::AlignRight | Qt::AlignTop);
    markerRow->addWidget(hint, 1);
    column->addLayout(markerRow);
    connect(insertMarker_, &QPushButton::clicked, body_, &SnippetBodyEditor::insertCursorMarker);
    return page;
}

bool SnippetsPane::showsEmptyState() const {
    return stack_->currentIndex() == 0;
}

bool SnippetsPane::showsEditor() const {
    return detail_->currentIndex() == 0;
}

void SnippetsPane::refresh() {
    const SnippetsPaneContent content = SnippetsPaneContent::of(setup_.model, setup_.locale);
    // Raised before the row is selected below, which emits `currentChanged` and would otherwise
    // set the model's selection again in the middle of the redraw.
    refreshing_ = true;
    stack_->setCurrentIndex(content.isEmpty ? 0 : 1);
    emptyText_->display(SnippetsPaneContent::emptyText(setup_.pickerKey()));
    // Setting even the same text would move the caret to the end while the user types in the
    // middle of the query.
    if (search_->text().toStdString() != setup_.model.query()) {
        search_->setText(qString(setup_.model.query()));
    }
    // The rows go in before the selection: replacing them resets the view and its selection, and
    // the selected row is an index into the new rows.
    rows_->setRows(content.rows);
    selectRow(content.selectedRow);
    delete_->setEnabled(content.canDelete);
    note_->setVisible(content.noteLine.has_value());
    noteLine_->display(content.noteLine.value_or(""));
    syncLink_->setVisible(content.syncLinkTitle.has_value());
    syncLink_->setText(qString(content.syncLinkTitle.value_or("")));
    detail_->setCurrentIndex(content.editor ? 0 : 1);
    if (content.editor) {
        showEditor(*content.editor);
    }
    // A request to drop edits holds for one pass, so the next refresh again spares the field being
    // typed in.
    dropEdits_ = false;
    refreshing_ = false;
}

void SnippetsPane::showEditor(const SnippetsPaneContent::Editor& editor) {
    // Compared before the id is stored. For a different snippet the fields are overwritten even
    // while one has the focus, or the old name would stay on show for the new snippet.
    const bool switched = editor.id != editorID_;
    editorID_ = editor.id;
    // A field being typed in keeps its text: the store trims what it keeps, and a trailing blank
    // must survive until the next word. Text the store refused goes.
    const bool typedKept = !switched && !dropEdits_;
    // With "Best " typed and "Best" kept by the store, the field keeps its blank while it has the
    // focus; the first refresh after the focus has left sets "Best".
    if (!typedKept || !name_->hasFocus()) {
        if (name_->text().toStdString() != editor.name) {
            name_->setText(qString(editor.name));
        }
    }
    if (!typedKept || !subject_->hasFocus()) {
        if (subject_->text().toStdString() != editor.subject) {
            subject_->setText(qString(editor.subject));
        }
    }
    // The body goes by its content and not by the focus: `follow` leaves it alone when the id and
    // text match what it last showed or wrote.
    body_->follow(editor.body, editor.id);
    showProblems(editor.problems);
}

void SnippetsPane::showProblems(const std::vector<SnippetsPaneContent::Problem>& problems) {
    // This runs at each refresh with an editor, so unchanged problems keep their widgets instead
    // of being rebuilt at every keystroke.
    if (problems == problems_) {
        return;
    }
    problems_ = problems;
    // `takeAt` hands over the layout item and returns null once the list is empty, which ends the
    // loop. The item doesn't own its widget, so both are deleted, and the widget takes its icon
    // and label with it.
    while (QLayoutItem* item = problemList_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const SnippetsPaneContent::Problem& problem : problems) {
        auto* line = new QWidget;
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(problem.isWarning
                           ? symbolLabel("exclamationmark.triangle", problemPoints, NamedColor::orange)
                           : symbolLabel("xmark.octagon", problemPoints, NamedColor::red));
        row->addWidget(new FormLabel(problem.message, NamedColor::primary, FormLabel::Font::caption), 1);
        problemList_->addWidget(line);
    }
}

// Answers from the problems last shown, in their order on screen.
std::vector<std::string> SnippetsPane::problemMessages() const {
    std::vector<std::string> messages;
    for (const SnippetsPaneContent::Problem& problem : problems_) {
        messages.push_back(problem.message);
    }
    return messages;
}

void SnippetsPane::selectRow(const std::optional<std::size_t>& row) {
    if (!row) {
        // Clears the current row as well as the selection, so that choosing the same row later
        // counts as a change and is reported.
        list_->selectionModel()->clear();
        return;
    }
    const QModelIndex index = rows_->index(static_cast<int>(*row));
    list_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
}

// The window calls this just before it refreshes the pane, so a row chosen here shows in that same
// pass. An existing selection is kept, and an empty library is left without one.
void SnippetsPane::paneShown() {
    if (!setup_.model.selected() && !setup_.model.library().snippets.empty()) {
        setup_.model.setSelected(SnippetsPaneContent::firstRow(setup_.model, setup_.locale));
    }
}

void SnippetsPane::rowMenu(const QPoint& at) {
    const QModelIndex index = list_->indexAt(at);
    // A click below the last row hits no snippet and opens no menu.
    if (!index.isValid()) {
        return;
    }
    // The id is copied out before the menu opens: `exec` runs an event loop, and a refresh during
    // it may reset the rows and leave the index stale.
    const std::string id = index.data(SnippetRowsModel::idRole).toString().toStdString();
    QMenu menu(this);
    connect(menu.addAction(QStringLiteral("Duplicate")), &QAction::triggered, this,
            [this, id] { setup_.model.duplicate(id); });
    connect(menu.addAction(QStringLiteral("Delete")), &QAction::triggered, this,
            [this, id] { setup_.model.deleteItem(id); });
    // The point is in the viewport's coordinates, as `indexAt` above takes it, so the viewport and
    // not the list maps it to the screen.
    menu.exec(list_->viewport()->mapToGlobal(at));
}

void SnippetsPane::deleteSelected() {
    // Holds a copy of the id, so it stays valid even if the deletion changes the model's
    // selection.
    if (const std::optional<std::string> id = setup_.model.selected()) {
        setup_.model.deleteItem(*id);
    }
}

bool SnippetsPane::eventFilter(QObject* receiver, QEvent* event) {
    // Only keys sent to the list count, so Delete and Backspace still edit text in the search
    // field and the editor. Returning true keeps the list from handling the key as well.
    if (receiver == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            deleteSelected();
            return true;
        }
    }
    return SettingsPane::eventFilter(receiver, event);
}

} // namespace kestrova::ui
