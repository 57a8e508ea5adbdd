/*
 * Builds the whole pane once in the constructor, then redraws it in place from a single
 * KestrovaPaneState per `refresh`. The build methods fill the widget pointers and section ids that
 * `refresh` relies on, so all of them must run before it. Switches and buttons write to the models
 * or call the ports and do not touch the other widgets themselves. Two parts change their widgets
 * on a redraw: the accessibility value and the list of commands.
 */
#include "ui/settings/KestrovaPane.hpp"

#include "ui/settings/KestrovaMark.hpp"
#include "ui/settings/LinkButton.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <memory>
#include <unicode/calendar.h>

namespace kestrova::ui {

namespace {

namespace PaneTexts = KestrovaPaneTexts;

/// A row with a flexible space and `button` at its trailing edge.
QWidget* trailing(QPushButton* button) {
    // The row becomes the button's parent through the layout. The row itself has no parent until
    // the caller places it.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->addStretch(1);
    layout->addWidget(button);
    return row;
}

} // namespace

// The order of the build calls is the order on the page: status, keymap, iCloud, login, commands,
// quit. `page_` has to exist first, since each of them adds a section to it.
KestrovaPane::KestrovaPane(SettingsPaneModels& models, Ports ports)
    : models_(models), ports_(std::move(ports)), page_(new FormPage) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page_);
    buildStatus();
    buildKeymap();
    sync_ = page_->addSection("iCloud")->add("sync",
                                             new ICloudSyncSection(models_, [this] { requestRefresh(); }));
    buildLogin();
    buildCommands();
    buildQuit();
}

void KestrovaPane::buildStatus() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(14);
    layout->addWidget(new KestrovaMark(48));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(new FormLabel("Kestrova", NamedColor::primary, FormLabel::Font::title));
    auto* status = new QHBoxLayout;
    status->setSpacing(6);
    dot_ = new StatusDot;
    statusLine_ = new FormLabel({}, NamedColor::secondary);
    status->addWidget(dot_, 0, Qt::AlignVCenter);
    status->addWidget(statusLine_, 1);
    texts->addLayout(status);
    layout->addLayout(texts, 1);
    enabled_ = new SwitchButton("Enabled");
    enabled_->setOnToggle([this](bool on) { models_.settings->setEnabled(on); });
    layout->addWidget(enabled_, 0, Qt::AlignVCenter);
    // `refresh` looks this section up by its id to set the footer and does not check for null, so
    // the id must match there.
    page_->addSection("status")->add("status", row);
}

void KestrovaPane::buildKeymap() {
    FormSection* section = page_->addSection("keymap");
    keymapLink_ = new LinkButton;
    // Moves to the Keymap pane by writing the chosen pane to the settings model; nothing is opened
    // from here.
    connect(keymapLink_, &QPushButton::clicked, this,
            [this] { models_.settings->setPane(SettingsPaneID::keymap); });
    section->add("keymap", new FormRow(PaneTexts::keymap))->setValue(keymapLink_);
    // Gets no value here. `showAccessibility` puts in a label or a button on the first refresh.
    accessibilityRow_ = section->add("accessibility", new FormRow(PaneTexts::accessibility));
    accessibilityRow_->setSecondLine(std::string(PaneTexts::accessibilityNote));
}

void KestrovaPane::buildLogin() {
    FormSection* section = page_->addSection("login");
    loginRow_ = section->add("startAtLogin", new FormRow(PaneTexts::startAtLogin));
    startAtLogin_ = new SwitchButton;
    startAtLogin_->setOnToggle([this](bool on) { models_.loginItem->setStartsAtLogin(on); });
    loginRow_->setValue(startAtLogin_);

    // Holds the message and the button together, so one visibility call hides both, along with
    // their margins.
    loginBlock_ = section->add("loginBlock", new QWidget);
    auto* block = new QVBoxLayout(loginBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    loginMessage_ = new FormLabel({}, NamedColor::secondary, FormLabel::Font::callout);
    loginMessage_->setContentsMargins(12, 0, 12, 0);
    block->addWidget(loginMessage_);
    openLoginItems_ = new QPushButton(qString(PaneTexts::openLoginItems));
    connect(openLoginItems_, &QPushButton::clicked, this, [this] { models_.loginItem->openLoginItems(); });
    block->addWidget(trailing(openLoginItems_));

    menuBarRow_ = section->add("showInMenuBar", new FormRow(PaneTexts::showInMenuBar));
    showInMenuBar_ = new SwitchButton;
    showInMenuBar_->setOnToggle([this](bool on) { models_.settings->setShowsMenuBarIcon(on); });
    menuBarRow_->setValue(showInMenuBar_);
}

// The title doubles as the section's id, which `showCommands` uses to find it. The items are made
// there, because they depend on the state.
void KestrovaPane::buildCommands() {
    page_->addSection(std::string(PaneTexts::commands))->setHeader(std::string(PaneTexts::commands));
}

void KestrovaPane::buildQuit() {
    quit_ = new QPushButton(qString(PaneTexts::quit));
    connect(quit_, &QPushButton::clicked, this, [this] { ports_.terminate(); });
    page_->addSection("quit")->add("quit", trailing(quit_));
}

// Needs a `refresh` first, as the row starts without a value. The reference is to a label or a
// button and ends when the row changes from one to the other.
QWidget& KestrovaPane::accessibilityValue() {
    return *accessibilityRow_->value();
}

// Takes one snapshot of the state and draws every part from it, so the parts agree with each
// other. The section lookups need no null check, because the constructor added those ids.
void KestrovaPane::refresh() {
    UErrorCode status = U_ZERO_ERROR;
    const std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(ports_.locale, status));
    const KestrovaPaneState content =
        KestrovaPaneState::make(models_, ports_.clock.wallDate(), *calendar, ports_.locale);

    dot_->setStatus(content.card.status);
    statusLine_->display(content.card.statusLine);
    enabled_->setOn(content.isEnabled);
    page_->section("status")->setFooter(content.statusFooter);

    keymapLink_->setText(qString(content.keymapSummary));
    showAccessibility(content.accessibility);

    // Without a sync state the whole section goes, and its widgets keep their last values unseen.
    page_->section("iCloud")->setVisible(content.sync.has_value());
    if (content.sync) {
        sync_->display(*content.sync);
    }

    startAtLogin_->setOn(content.login.isOn);
    loginRow_->setSecondLine(content.login.approvalLine);
    if (content.login.message) {
        loginMessage_->display(*content.login.message);
    }
    // The label lies inside `loginBlock_`, so a message is seen only when `showsOpenButton` holds
    // as well.
    loginMessage_->setVisible(content.login.message.has_value());
    loginBlock_->setVisible(content.login.showsOpenButton);
    showInMenuBar_->setOn(content.showsMenuBarIcon);
    menuBarRow_->setSecondLine(content.menuBarNote);

    showCommands(content);
}

// The type of the value widget is the record of what is shown, so no separate flag is kept. The
// first call finds no value, both casts give null, and the fitting widget is made.
void KestrovaPane::showAccessibility(const std::optional<std::string>& allowed) {
    // The value widget changes only when trust changes, so a pressed button is not replaced.
    if (allowed) {
        auto* label = dynamic_cast<FormLabel*>(accessibilityRow_->value());
        if (!label) {
            label = new FormLabel({}, NamedColor::secondary);
            accessibilityRow_->setValue(label);
        }
        label->display(*allowed);
    } else if (!dynamic_cast<QPushButton*>(accessibilityRow_->value())) {
        auto* button = new QPushButton(qString(PaneTexts::turnOn));
        connect(button, &QPushButton::clicked, this, [this] { models_.actions.grantAccessibility(); });
        accessibilityRow_->setValue(button);
    }
}

// Mail's row comes first, then one line per unavailable command. If the commands go from A and B
// to B alone, A's line is deleted while Mail's row and B's line stay the same widgets, so text
// selected in B survives.
void KestrovaPane::showCommands(const KestrovaPaneState& content) {
    FormSection& section = *page_->section(PaneTexts::commands);
    std::vector<std::string> ids{std::string(PaneTexts::mail)};
    ids.insert(ids.end(), content.card.unavailableCommands.begin(), content.card.unavailableCommands.end());
    // Called only for ids the section does not have yet. A command's id is also its text, so a
    // kept line never needs updating; the self-check text can change and is set after placing.
    section.placeItems(ids, [](const std::string& id) -> QWidget* {
        if (id == PaneTexts::mail) {
            auto* row = new FormRow(PaneTexts::mail);
            // The self-check line is one short sentence; wrapped, it would break beside free room.
            auto* selfCheck = new FormLabel({}, NamedColor::secondary);
            selfCheck->setWordWrap(false);
            row->setValue(selfCheck);
            return row;
        }
        auto* line = new FormLabel(id, NamedColor::secondary, FormLabel::Font::callout);
        line->setContentsMargins(12, 2, 12, 2);
        line->setSelectable();
        return line;
    });
    // Holds because Mail is in `ids` on each call, and the maker above gives its row a FormLabel
    // as value. Changing that widget's type means changing this cast.
    static_cast<FormLabel*>(section.item<FormRow>(PaneTexts::mail)->value())->display(content.card.selfCheck);
    section.setFooter(content.commandsFooter);
}

} // namespace kestrova::ui
