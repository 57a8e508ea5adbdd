/*
 * Builds the switch row, the conflict block and the status line once, and `display` then fills and
 * shows or hides the two blocks. User input goes the other way, through KestrovaPaneState to the
 * models. Call `display` before the section is first seen, because the constructor hides neither
 * block.
 */
#include "ui/settings/ICloudSyncSection.hpp"

#include "ui/panels/SymbolIcons.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

constexpr int lineIconSize = 14;

} // namespace

ICloudSyncSection::ICloudSyncSection(SettingsPaneModels& models, std::function<void()> changed,
                                     QWidget* parent)
    : QWidget(parent), toggle_(new SwitchButton(KestrovaPaneTexts::sync)), conflictBlock_(new QWidget),
      conflict_(new FormLabel), useICloud_(new QPushButton(qString(KestrovaPaneTexts::useICloud))),
      replaceICloud_(new QPushButton(qString(KestrovaPaneTexts::replaceICloud))), lineBlock_(new QWidget),
      lineIcon_(new QLabel), line_(new FormLabel({}, NamedColor::secondary, FormLabel::Font::callout)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new FormRow(KestrovaPaneTexts::sync);
    row->setSecondLine(std::string(KestrovaPaneTexts::syncNote));
    row->setValue(toggle_);
    layout->addWidget(row);

    auto* conflict = new QVBoxLayout(conflictBlock_);
    conflict->setContentsMargins(12, 2, 12, 2);
    conflict->setSpacing(8);
    conflict->addWidget(conflict_);
    auto* answers = new QHBoxLayout;
    answers->addWidget(useICloud_);
    answers->addWidget(replaceICloud_);
    answers->addStretch(1);
    conflict->addLayout(answers);
    layout->addWidget(conflictBlock_);

    auto* line = new QHBoxLayout(lineBlock_);
    line->setContentsMargins(12, 0, 12, 6);
    line->addWidget(lineIcon_, 0, Qt::AlignTop);
    line->addWidget(line_, 1);
    layout->addWidget(lineBlock_);

    // Writes the value before calling `changed`, so a redraw started there reads the new state.
    // The models are captured by reference and must outlive this widget.
    toggle_->setOnToggle([&models, changed](bool on) {
        KestrovaPaneState::setSyncOn(models, on);
        changed();
    });
    // The answers do not call `changed`; only the switch does.
    connect(useICloud_, &QPushButton::clicked, this,
            [&models] { KestrovaPaneState::choose(models, SettingsSync::Choice::useICloud); });
    connect(replaceICloud_, &QPushButton::clicked, this,
            [&models] { KestrovaPaneState::choose(models, SettingsSync::Choice::replaceICloud); });
}

// Each block follows its own optional value. An absent value only hides its block, and the old
// text stays in the hidden label until the next one replaces it.
void ICloudSyncSection::display(const KestrovaPaneState::Sync& sync) {
    toggle_->setOn(sync.isOn);
    if (sync.conflict) {
        conflict_->display(*sync.conflict);
    }
    conflictBlock_->setVisible(sync.conflict.has_value());
    if (sync.line) {
        line_->display(sync.line->text);
        const NamedColor color = sync.line->isProblem ? NamedColor::orange : NamedColor::secondary;
        paintText(*lineIcon_, color);
        // The colour is baked into the pixmap, so the icon is drawn anew each time: orange for a
        // problem, secondary otherwise. The label's palette is read after `paintText` has run on
        // it.
        lineIcon_->setPixmap(
            SymbolIcons::pixmap(sync.line->symbol, lineIconSize, qColor(color, lineIcon_->palette())));
        // A pixmap does not tell which symbol it shows, so the name is kept beside it as a
        // property.
        lineIcon_->setProperty("symbol", qString(sync.line->symbol));
    }
    lineBlock_->setVisible(sync.line.has_value());
}

} // namespace kestrova::ui
