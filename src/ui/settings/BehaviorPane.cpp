/*
 * Builds a settings page once and then only updates it. build() adds the sections, fills them with
 * rows and connects the controls to the model's setters; refresh() works out a new state and
 * copies it, with the stored settings, into the widgets. Sections are looked up by an id taken
 * from their title, in both steps. The Go to Archive section is handed to a helper object, which
 * refresh() calls in turn.
 */
#include "ui/settings/BehaviorPane.hpp"

#include "app/settings/BehaviorPaneState.hpp"
#include "ui/panels/SymbolIcons.hpp"
#include "ui/settings/ArchiveMailboxSection.hpp"
#include "ui/settings/FlagPicker.hpp"
#include "ui/settings/FormPage.hpp"
#include "ui/settings/FormRow.hpp"
#include "ui/settings/SwitchButton.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

using Section = BehaviorPaneState::Section;

// The sections are added to the page in this order. A section missing here would be neither
// created nor shown or hidden by refresh().
constexpr Section allSections[] = {
    Section::afterCommand, Section::replying,    Section::replyLater, Section::unsubscribeBlock,
    Section::prefixKeys,   Section::goToArchive, Section::snooze};
// The order must match the titles given to the picker in the constructor, since the combo box
// index is used directly as an index here: 0 is older, 1 is newer.
constexpr AfterArchive afterArchiveChoices[] = {AfterArchive::older, AfterArchive::newer};
// Bound to its picker's titles by position too: 0 is reply, 1 is reply all.
constexpr ReplyKey replyKeyChoices[] = {ReplyKey::reply, ReplyKey::replyAll};

// The title doubles as the section's id, so two sections must not share one.
std::string idOf(Section section) {
    return std::string(title(section));
}

QComboBox* picker(std::initializer_list<std::string_view> titles) {
    auto* box = new QComboBox;
    for (const std::string_view choice : titles) {
        box->addItem(qString(choice));
    }
    return box;
}

/// A row with a title, its note as the second line and `value` at its end.
FormRow* row(FormSection& section, std::string_view title, QWidget* value) {
    // The title is also the row's id within its section.
    auto* made = section.add(std::string(title), new FormRow(title));
    made->setValue(value);
    return made;
}

/// The index of `value` among `choices`.
template <typename Value, std::size_t count> int indexOf(const Value (&choices)[count], Value value) {
    // For newer among older and newer this gives 1. A value that is not listed gives the count,
    // here 2, which is past the last item, so each value the settings can hold needs an entry.
    return static_cast<int>(std::find(std::begin(choices), std::end(choices), value) - std::begin(choices));
}

FormLabel* textRow(FormSection& section, std::string id) {
    auto* label = section.add(std::move(id), new FormLabel);
    label->setContentsMargins(12, 7, 12, 7);
    return label;
}

} // namespace

BehaviorPane::BehaviorPane(SettingsModel& model, SystemStateModel& system,
                           ArchiveMailboxModel& archiveMailbox, std::function<int()> macOSMajorVersion,
                           QWidget* parent)
    : SettingsPane(parent), model_(model), system_(system), archiveMailboxModel_(archiveMailbox),
      macOSMajorVersion_(std::move(macOSMajorVersion)), page_(new FormPage),
      afterArchive_(picker({BehaviorPaneState::olderMessage, BehaviorPaneState::newerMessage})),
      inboxZero_(new SwitchButton(BehaviorPaneState::inboxZeroTitle)),
      replyKey_(picker({BehaviorPaneState::replyChoice, BehaviorPaneState::replyAllChoice})),
      flag_(new FlagPicker([this](std::optional<FlagColor> color) {
          // A call without a colour leaves the stored flag as it was.
          if (color) {
              model_.setReplyLaterFlag(*color);
          }
      })),
      archives_(new SwitchButton(BehaviorPaneState::archivesTitle)),
      prefixLegend_(new SwitchButton(BehaviorPaneState::prefixTitle)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(page_);
    // Must come before refresh(), which uses the rows, notes and archive section that build()
    // creates.
    build();
    refresh();
}

// Defined here because the unique_ptr needs the complete ArchiveMailboxSection to delete it, and
// the header only declares that type.
BehaviorPane::~BehaviorPane() = default;

void BehaviorPane::build() {
    for (const Section section : allSections) {
        FormSection* made = page_->addSection(idOf(section));
        // ArchiveMailboxSection sets this section's header itself in its constructor.
        if (section != Section::goToArchive) {
            made->setHeader(std::string(title(section)));
        }
    }
    FormSection& afterCommand = *page_->section(idOf(Section::afterCommand));
    afterArchiveRow_ = row(afterCommand, BehaviorPaneState::afterArchiveTitle, afterArchive_);
    inboxZeroRow_ = row(afterCommand, BehaviorPaneState::inboxZeroTitle, inboxZero_);
    inboxZeroRow_->setSecondLine(std::string(BehaviorPaneState::inboxZeroNote));
    replyKeyRow_ = row(*page_->section(idOf(Section::replying)), BehaviorPaneState::replyKeyTitle, replyKey_);
    FormSection& replyLater = *page_->section(idOf(Section::replyLater));
    flagRow_ = row(replyLater, BehaviorPaneState::flagTitle, flag_);
    // The row is not kept, because its second line is fixed text that refresh() never changes.
    row(replyLater, BehaviorPaneState::archivesTitle, archives_)
        ->setSecondLine(std::string(BehaviorPaneState::archivesNote));
    FormSection& unsubscribe = *page_->section(idOf(Section::unsubscribeBlock));
    unsubscribeNote_ = textRow(unsubscribe, "note");
    filteringNote_ = textRow(unsubscribe, "filtering");
    row(*page_->section(idOf(Section::prefixKeys)), BehaviorPaneState::prefixTitle, prefixLegend_)
        ->setSecondLine(std::string(BehaviorPaneState::prefixNote));
    // Made only now, since its constructor fills the section, which has to exist on the page
    // first.
    archiveMailbox_ = std::make_unique<ArchiveMailboxSection>(archiveMailboxModel_,
                                                              *page_->section(idOf(Section::goToArchive)));

    auto* hint = new QWidget;
    auto* hintLine = new QHBoxLayout(hint);
    hintLine->setContentsMargins(12, 7, 12, 7);
    auto* info = new QLabel;
    info->setPixmap(SymbolIcons::pixmap("info.circle", 14, qColor(NamedColor::secondary, info->palette())));
    hintLine->addWidget(info, 0, Qt::AlignTop);
    snoozeHint_ = new FormLabel({}, NamedColor::primary);
    hintLine->addWidget(snoozeHint_, 1);
    page_->section(idOf(Section::snooze))->add("hint", hint);

    // Qt emits activated only when the user picks an item, not on setCurrentIndex(), so refresh()
    // can set the index without writing the setting back.
    connect(afterArchive_, &QComboBox::activated, this, [this](int index) {
        model_.setAfterArchive(afterArchiveChoices[static_cast<std::size_t>(index)]);
    });
    connect(replyKey_, &QComboBox::activated, this,
            [this](int index) { model_.setReplyKey(replyKeyChoices[static_cast<std::size_t>(index)]); });
    inboxZero_->setOnToggle([this](bool on) { model_.setInboxZeroMode(on); });
    archives_->setOnToggle([this](bool on) { model_.setReplyLaterArchives(on); });
    prefixLegend_->setOnToggle([this](bool on) { model_.setShowsPrefixHUD(on); });
}

void BehaviorPane::paneShown() {
    system_.readFlagNames();
}

void BehaviorPane::refresh() {
    // The version function is called on each refresh, so its answer is not cached here.
    const BehaviorPaneState state = BehaviorPaneState::of(model_, system_, macOSMajorVersion_());
    const KestrovaSettings& settings = model_.settings();
    for (const Section section : allSections) {
        // Sections left out of the state are hidden, not removed, so the lookups by id and the
        // pointers to their rows stay valid.
        page_->section(idOf(section))
            ->setVisible(std::find(state.sections.begin(), state.sections.end(), section) !=
                         state.sections.end());
    }
    afterArchiveRow_->setSecondLine(state.afterArchiveNote);
    afterArchive_->setCurrentIndex(indexOf(afterArchiveChoices, settings.afterArchive));
    inboxZero_->setOn(settings.inboxZeroMode);
    replyKeyRow_->setSecondLine(state.replyKeyNote);
    replyKey_->setCurrentIndex(indexOf(replyKeyChoices, settings.replyKey));
    flagRow_->setSecondLine(state.replyLaterNote);
    // The choices go in before the selection, so that the selection is made against the list now
    // on offer.
    flag_->setChoices(state.flagChoices);
    flag_->setSelected(settings.replyLaterFlag);
    archives_->setOn(settings.replyLaterArchives);
    unsubscribeNote_->display(state.unsubscribeNote);
    filteringNote_->display(state.filteringNote);
    prefixLegend_->setOn(settings.showsPrefixHUD);
    archiveMailbox_->refresh();
    // Without a hint the label is emptied; whether its section shows at all was settled by the
    // loop above.
    snoozeHint_->display(state.snoozeHint.value_or(""));
}

} // namespace kestrova::ui
