/*
 * Shows the filing shortcuts as rows in one form section and a mailbox chooser in a second one.
 * build makes the fixed items once; refresh then derives a fresh state from the model, places the
 * rows that state calls for and writes the state into them. Clicks go to the model, and the pane
 * changes when refresh runs again. Only the chooser's search text is kept here, in query_, so that
 * it lasts from one refresh to the next.
 */
#include "ui/settings/QuickFilesPane.hpp"

#include "app/settings/QuickFilesPaneState.hpp"
#include "core/filing/QuickFileRules.hpp"
#include "ui/settings/FormPage.hpp"
#include "ui/settings/FormRow.hpp"
#include "ui/settings/MailboxChooser.hpp"
#include "ui/settings/QuickFileRow.hpp"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

constexpr std::string_view listSection = "list";
constexpr std::string_view chooserSection = "chooser";
constexpr std::string_view emptyID = "empty";
constexpr std::string_view newID = "new";
constexpr std::string_view addID = "add";
constexpr std::string_view quickMessageID = "message";
constexpr std::string_view quickChooserID = "chooser";

/// Filing shortcut ids are the ids of their rows; a prefix keeps them apart from the fixed items.
std::string quickRowID(const std::string& id) {
    // The prefix matters for a shortcut whose id is "add" or "new": its row becomes
    // "quickFile.add", not the fixed item.
    return "quickFile." + id;
}

} // namespace

QuickFilesPane::QuickFilesPane(QuickFilesPaneModel& model, SystemStateModel& system, QWidget* parent)
    : SettingsPane(parent), model_(model), system_(system), page_(new FormPage),
      empty_(new FormLabel(QuickFilesPaneState::empty, NamedColor::secondary)), spinner_(new QProgressBar),
      add_(new QPushButton(qString(QuickFilesPaneState::addButton))),
      message_(new FormLabel({}, NamedColor::orange, FormLabel::Font::callout)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page_);
    build();
    // refresh looks up the sections and the fixed items, so build must come first.
    refresh();
}

void QuickFilesPane::build() {
    FormSection* list = page_->addSection(std::string(listSection));
    list->setHeader(std::string(QuickFilesPaneState::header));
    list->setFooter(std::string(QuickFileRules::paneNote));
    empty_->setContentsMargins(12, 7, 12, 7);
    message_->setContentsMargins(12, 0, 12, 6);
    auto* controls = new QWidget;
    auto* line = new QHBoxLayout(controls);
    line->setContentsMargins(0, 0, 0, 0);
    // An equal minimum and maximum turn the bar into a busy indicator without a percentage.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(32, 8);
    line->addWidget(spinner_, 0, Qt::AlignVCenter);
    line->addWidget(add_);
    auto* addRow = new FormRow(QuickFilesPaneState::addTitle);
    addRow->setSecondLine(std::string(QuickFilesPaneState::addNote));
    addRow->setValue(controls);
    list->add(std::string(emptyID), empty_);
    list->add(std::string(addID), addRow);
    list->add(std::string(quickMessageID), message_);
    page_->addSection(std::string(chooserSection));
    connect(add_, &QPushButton::clicked, this, [this] { openChooser(QuickFileChoice::add()); });
}

void QuickFilesPane::paneShown() {
    system_.readFlagNames();
    // No choice is passed, so this reads the mailboxes without asking for a chooser, unlike
    // openChooser.
    model_.readFilingMailboxes(std::nullopt);
}

void QuickFilesPane::openChooser(const QuickFileChoice& choice) {
    // Cleared before the model is told, since a refresh that follows its changes offers query_ to
    // the chooser.
    query_.clear();
    model_.cancelRecording();
    model_.readFilingMailboxes(choice);
}

void QuickFilesPane::refresh() {
    const QuickFilesPaneState state = QuickFilesPaneState::of(model_);
    FormSection& list = *page_->section(listSection);
    // This list sets the order of the items: the empty note, the shortcuts, the one being added,
    // the add row and the message. The empty note and the message stay placed even when hidden.
    std::vector<std::string> ids{std::string(emptyID)};
    for (const QuickFileRowState& row : state.rows) {
        ids.push_back(quickRowID(row.quickFile.id));
    }
    if (state.newRow) {
        ids.emplace_back(newID);
    }
    ids.emplace_back(addID);
    ids.emplace_back(quickMessageID);
    list.placeItems(ids, [this](const std::string& id) -> QWidget* {
        if (id == newID) {
            return new NewQuickFileRow(
                [this] {
                    // Checked at the time of the click, as the recording may have ended since the
                    // row was made. Otherwise recording starts again for the same target.
                    if (model_.quickFileRecording()) {
                        model_.startQuickFileRecording(model_.quickFileRecording()->target);
                    }
                },
                [this] { model_.cancelRecording(); });
        }
        // Takes the prefix off again: "quickFile.42" gives "42". The fixed items were added in
        // build, so only shortcut rows are made here.
        const std::string quickFileID = id.substr(quickRowID("").size());
        return new QuickFileRow(
            {[this, quickFileID] {
                 model_.startQuickFileRecording(QuickFileRecording::Target::existing(quickFileID));
             },
             [this, quickFileID] { model_.deleteQuickFile(quickFileID); },
             [this](const QuickFile& changed) { model_.update(changed); },
             [this, quickFileID] { openChooser(QuickFileChoice::replace(quickFileID)); }});
    });
    empty_->setVisible(state.showsEmpty);
    for (const QuickFileRowState& row : state.rows) {
        // Kept rows and new ones both get their content here; making a row sets only its actions.
        list.item<QuickFileRow>(quickRowID(row.quickFile.id))->setState(row, state.flagChoices);
    }
    if (state.newRow) {
        newRow()->setState(*state.newRow);
    }
    spinner_->setVisible(state.spinner);
    add_->setEnabled(state.addEnabled);
    message_->display(state.message.value_or(""));
    message_->setVisible(state.message.has_value());

    FormSection& chooser = *page_->section(chooserSection);
    chooser.setVisible(state.chooser.has_value());
    // With no chooser in the state this list stays empty, which leaves the section without one.
    std::vector<std::string> chooserIDs;
    if (state.chooser) {
        chooser.setHeader(state.chooser->header);
        chooserIDs.emplace_back(quickChooserID);
    }
    chooser.placeItems(chooserIDs, [this](const std::string&) {
        return new MailboxChooser(
            {[this](const MailboxEntry& entry) { model_.chooseQuickFileMailbox(entry); },
             [this] { model_.closeQuickFileChooser(); },
             [this](const std::string& query) { query_ = query; }});
    });
    // The item exists only when state.chooser has a value, which is what allows reading its
    // entries here.
    if (MailboxChooser* open = this->chooser()) {
        open->offer(state.chooser->entries, query_);
    }
}

QuickFileRow* QuickFilesPane::row(const std::string& id) const {
    return page_->section(listSection)->item<QuickFileRow>(quickRowID(id));
}

NewQuickFileRow* QuickFilesPane::newRow() const {
    return page_->section(listSection)->item<NewQuickFileRow>(newID);
}

MailboxChooser* QuickFilesPane::chooser() const {
    return page_->section(chooserSection)->item<MailboxChooser>(quickChooserID);
}

} // namespace kestrova::ui
