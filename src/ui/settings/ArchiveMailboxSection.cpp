/*
 * Fills one form section with a row of controls, a message line and, at times, a chooser. Clicks
 * go to the model and leave the widgets alone; refresh() then derives a new state from the model
 * and applies it to all of them. The chooser is made and dropped through the section's item list,
 * while its search text lives here, so it can be offered again on each refresh.
 */
#include "ui/settings/ArchiveMailboxSection.hpp"

#include "app/settings/ArchiveMailboxState.hpp"
#include "ui/settings/FormLabel.hpp"
#include "ui/settings/FormRow.hpp"
#include "ui/settings/FormSection.hpp"
#include "ui/settings/MailboxChooser.hpp"

#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>

namespace kestrova::ui {

namespace {

constexpr std::string_view rowID = "mailbox";
constexpr std::string_view messageID = "message";
constexpr std::string_view chooserID = "chooser";

} // namespace

ArchiveMailboxSection::ArchiveMailboxSection(ArchiveMailboxModel& model, FormSection& section)
    : model_(model), section_(section), row_(new FormRow(ArchiveMailboxState::title)),
      spinner_(new QProgressBar), clear_(new QPushButton(qString(ArchiveMailboxState::clear))),
      choose_(new QPushButton(qString(ArchiveMailboxState::choose))),
      message_(new FormLabel({}, NamedColor::orange, FormLabel::Font::callout)) {
    section_.setHeader(std::string(ArchiveMailboxState::header));
    auto* controls = new QWidget;
    auto* line = new QHBoxLayout(controls);
    line->setContentsMargins(0, 0, 0, 0);
    // An equal minimum and maximum make Qt show a busy bar without a percentage.
    spinner_->setRange(0, 0);
    spinner_->setTextVisible(false);
    spinner_->setFixedSize(32, 8);
    line->addWidget(spinner_, 0, Qt::AlignVCenter);
    line->addWidget(clear_);
    line->addWidget(choose_);
    row_->setValue(controls);
    message_->setContentsMargins(12, 0, 12, 6);
    section_.add(std::string(rowID), row_);
    section_.add(std::string(messageID), message_);
    // This class is no QObject, so the button serves as the connection's context. The lambda still
    // captures this, which must therefore stay alive as long as the button can be clicked.
    QObject::connect(clear_, &QPushButton::clicked, clear_,
                     [this] { model_.chooseArchiveMailbox(std::nullopt); });
    QObject::connect(choose_, &QPushButton::clicked, choose_, [this] {
        // Cleared before the read, so a chooser opened by it starts with an empty search.
        query_.clear();
        model_.readMailboxes();
    });
    refresh();
}

void ArchiveMailboxSection::refresh() {
    const ArchiveMailboxState state = ArchiveMailboxState::of(model_);
    section_.setFooter(state.footer);
    row_->setSecondLine(state.subtitle);
    spinner_->setVisible(state.spinner);
    clear_->setVisible(state.showsClear);
    choose_->setEnabled(state.chooseEnabled);
    message_->display(state.message.value_or(""));
    message_->setVisible(state.message.has_value());
    // The row and message were added in the constructor and are always listed. The factory below
    // ignores the id it gets, so it suits the chooser alone; another optional item would need its
    // own case.
    std::vector<std::string> ids{std::string(rowID), std::string(messageID)};
    if (state.chooser) {
        ids.emplace_back(chooserID);
    }
    section_.placeItems(ids, [this](const std::string&) {
        return new MailboxChooser({[this](const MailboxEntry& entry) { model_.chooseArchiveMailbox(entry); },
                                   [this] { model_.closeMailboxChooser(); },
                                   [this](const std::string& query) { query_ = query; }});
    });
    if (MailboxChooser* open = chooser()) {
        // Dereferencing the state relies on the chooser item existing only when its id was placed
        // above.
        open->offer(*state.chooser, query_);
    }
}

MailboxChooser* ArchiveMailboxSection::chooser() const {
    return section_.item<MailboxChooser>(chooserID);
}

} // namespace kestrova::ui
