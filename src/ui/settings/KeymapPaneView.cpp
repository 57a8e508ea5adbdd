/*
 * Shows the keymap held by the pane model and sends the user's changes back to it. build() runs
 * once and makes the fixed widgets and sections; refresh() then derives a fresh KeymapPaneState
 * and pushes it into them, adding Command and chord rows through placeItems(). Callbacks call the
 * model and leave the redraw to refresh(). Section titles double as lookup keys, and row ids are
 * the raw values of their enums, so both must match between the code that adds a widget and the
 * code that looks it up.
 */
#include "ui/settings/KeymapPaneView.hpp"

#include "app/settings/KeymapPaneState.hpp"
#include "app/settings/SettingsModel.hpp"
#include "core/panes/KeymapPane.hpp"
#include "ui/settings/ChordRowView.hpp"
#include "ui/settings/CommandRow.hpp"
#include "ui/settings/ConfirmationDialog.hpp"
#include "ui/settings/FormPage.hpp"
#include "ui/settings/FormRow.hpp"
#include "ui/settings/NoticeLine.hpp"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

constexpr std::string_view firstSection = "keymap";
// The combo box's index is a position in this array: build() adds the items in this order and the
// activated handler indexes by it. refresh() casts state.sendKey to an index, so its number must
// equal that position.
constexpr auto sendKeys = allCases<SendKey>();

// The raw value, because the row factories in refresh() turn the id back into the enum with
// fromRawValue().
std::string idOf(Command command) {
    return std::string(rawValue(command));
}

std::string idOf(ChordAction action) {
    return std::string(rawValue(action));
}

} // namespace

KeymapPaneView::KeymapPaneView(KeymapPaneModel& model, SettingsModel& settings, QWidget* parent)
    : SettingsPane(parent), model_(model), settings_(settings), page_(new FormPage),
      segments_(new QButtonGroup(this)), keymapRow_(new FormRow(KeymapPaneState::keymapTitle)),
      summaryRow_(new FormRow), resetAll_(new QPushButton),
      summaryNotice_(new NoticeLine([this] { model_.undoNotice(); })), sendKey_(new QComboBox) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page_);
    // Has to come before refresh(), which looks up the segments and sections made here and doesn't
    // check that they exist.
    build();
    refresh();
}

void KeymapPaneView::build() {
    auto* picker = new QWidget;
    auto* segmentLine = new QHBoxLayout(picker);
    segmentLine->setContentsMargins(0, 0, 0, 0);
    segmentLine->setSpacing(0);
    for (const BaseKeymap keymap : allCases<BaseKeymap>()) {
        auto* segment = new QPushButton(qString(name(keymap)));
        segment->setCheckable(true);
        // The enum's number is the button's id, which segment() and the click handler rely on. It
        // must not be -1, which tells Qt to pick an id itself.
        segments_->addButton(segment, static_cast<int>(keymap));
        segmentLine->addWidget(segment);
    }
    // idClicked comes from clicks and not from setChecked(), so the refresh that checks a segment
    // doesn't write the keymap back to the model.
    connect(segments_, &QButtonGroup::idClicked, this,
            [this](int keymap) { model_.setBaseKeymap(static_cast<BaseKeymap>(keymap)); });
    keymapRow_->setValue(picker);
    summaryRow_->setSecondLine(std::string(KeymapPaneState::howToEdit));
    summaryRow_->setValue(resetAll_);
    connect(resetAll_, &QPushButton::clicked, this, [this] { confirmResetAll(); });
    FormSection* first = page_->addSection(std::string(firstSection));
    first->add("picker", keymapRow_);
    first->add("summary", summaryRow_);
    first->add("notice", summaryNotice_);

    // Sections are made from the titles known now, and refresh() finds them by title without
    // adding any, so the set of titles has to stay the same while the pane lives.
    for (const KeymapPaneState::Section& section : KeymapPaneState::of(model_).sections) {
        page_->addSection(section.title)->setHeader(section.title);
        commandSections_.push_back(section.title);
    }

    FormSection* chords = page_->addSection(std::string(KeymapPaneState::chordsHeader));
    chords->setHeader(std::string(KeymapPaneState::chordsHeader));
    chords->setFooter(std::string(KeymapPaneState::chordsFooter));
    for (const SendKey key : sendKeys) {
        sendKey_->addItem(qString(title(action(key))));
    }
    // activated reports the user's choice; setCurrentIndex() in refresh() doesn't emit it, so
    // redrawing doesn't set the key again.
    connect(sendKey_, &QComboBox::activated, this,
            [this](int index) { model_.setSendKey(sendKeys[static_cast<std::size_t>(index)]); });
    auto* sendKeyRow = new FormRow(KeymapPaneState::sendKeyTitle);
    sendKeyRow->setSecondLine(std::string(KeymapPane::sendKeyNote));
    sendKeyRow->setValue(sendKey_);
    chords->add("sendKey", sendKeyRow);
}

void KeymapPaneView::refresh() {
    const KeymapPaneState state = KeymapPaneState::of(model_);
    segment(state.base).setChecked(true);
    keymapRow_->setSecondLine(state.description);
    summaryRow_->setTitle(state.summaryLine);
    resetAll_->setText(qString(state.resetAllTitle));
    resetAll_->setEnabled(state.resetAllEnabled);
    // An open question follows changes to the keymap. The QPointer turns null when the dialog is
    // deleted, so a closed one is skipped.
    if (confirmation_) {
        confirmation_->setMessage(state.resetAllMessage);
    }
    summaryNotice_->setText(state.summaryNotice.value_or(""));
    summaryNotice_->setVisible(state.summaryNotice.has_value());

    for (const KeymapPaneState::Section& section : state.sections) {
        std::vector<std::string> ids;
        for (const CommandRowState& row : section.rows) {
            ids.push_back(idOf(row.command));
        }
        FormSection* shown = page_->section(section.title);
        // Kept rows outlive this call, so the callbacks hold the Command by value and nothing from
        // the local state. The dereference is valid because the ids come from idOf() above.
        shown->placeItems(ids, [this](const std::string& id) {
            const Command command = *fromRawValue<Command>(id);
            return new CommandRow(command,
                                  {[this](KeymapRecording::Target target) { model_.startRecording(target); },
                                   [this, command] { resetKeys(model_, command); },
                                   [this] { settings_.setPane(SettingsPaneID::quickFiles); },
                                   [this] { model_.undoNotice(); }});
        });
        // A separate pass after placeItems(), so that kept and newly made rows alike receive the
        // current state.
        for (const CommandRowState& row : section.rows) {
            shown->item<CommandRow>(idOf(row.command))->setState(row);
        }
    }

    sendKey_->setCurrentIndex(static_cast<int>(state.sendKey));
    FormSection* chords = page_->section(KeymapPaneState::chordsHeader);
    // build() already added this row; it is listed first to stand above the chords. The factory
    // below understands just ChordAction ids and couldn't make it.
    std::vector<std::string> ids{"sendKey"};
    for (const ChordRowState& row : state.chordRows) {
        ids.push_back(idOf(row.action));
    }
    chords->placeItems(ids, [this](const std::string& id) {
        const ChordAction action = *fromRawValue<ChordAction>(id);
        return new ChordRowView(
            {[this, action] { model_.startRecording(KeymapRecording::Target::chord(action)); },
             [this, action] { model_.reset(action); }, [this] { model_.undoNotice(); }});
    });
    for (const ChordRowState& row : state.chordRows) {
        chords->item<ChordRowView>(idOf(row.action))->setState(row);
    }
}

QAbstractButton& KeymapPaneView::segment(BaseKeymap keymap) const {
    return *segments_->button(static_cast<int>(keymap));
}

CommandRow* KeymapPaneView::row(Command command) const {
    // The caller doesn't say which section holds the Command, so they are tried in order; null
    // means that none has a row for it.
    for (const std::string& section : commandSections_) {
        if (auto* row = page_->section(section)->item<CommandRow>(idOf(command))) {
            return row;
        }
    }
    return nullptr;
}

ChordRowView* KeymapPaneView::chordRow(ChordAction action) const {
    return page_->section(KeymapPaneState::chordsHeader)->item<ChordRowView>(idOf(action));
}

void KeymapPaneView::confirmResetAll() {
    const KeymapPaneState state = KeymapPaneState::of(model_);
    confirmation_ = new ConfirmationDialog(state.resetAllTitle + "?", state.resetAllTitle, this);
    // Deletion on close is what empties confirmation_, so confirmation() returns null again and
    // refresh() stops updating the message.
    confirmation_->setAttribute(Qt::WA_DeleteOnClose);
    confirmation_->setMessage(state.resetAllMessage);
    confirmation_->setOnConfirm([this] { model_.resetAll(); });
    confirmation_->ask();
}

} // namespace kestrova::ui
