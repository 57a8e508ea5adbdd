/*
 * Lays out two switches and a version row with a button, and keeps no copy of the values they
 * show. Each switch writes through `UpdatesPaneState` and then asks for a refresh, which builds a
 * new state from the updater and draws it.
 */
#include "ui/settings/UpdatesPane.hpp"

#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

namespace UpdatesTexts = UpdatesPaneTexts;

FormRow* switchRow(std::string_view title, std::string_view note, SwitchButton* toggle) {
    auto* row = new FormRow(title);
    row->setSecondLine(std::string(note));
    row->setValue(toggle);
    return row;
}

} // namespace

// `automaticRow_` is built from `automatic_`, so the switch must stay declared before the row in
// the class: members are initialised in declaration order.
UpdatesPane::UpdatesPane(std::shared_ptr<UpdateController> updates,
                         std::shared_ptr<SettingsWriteAlert> writes, std::string version)
    : updates_(std::move(updates)), writes_(std::move(writes)), version_(std::move(version)),
      automatic_(new SwitchButton), beta_(new SwitchButton),
      automaticRow_(switchRow(UpdatesTexts::automatic, UpdatesTexts::automaticNote, automatic_)),
      versionRow_(new FormRow), check_(new QPushButton(qString(UpdatesTexts::check))) {
    auto* page = new FormPage;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);
    FormSection* switches = page->addSection("switches");
    switches->add("automatic", automaticRow_);
    switches->add("beta", switchRow(UpdatesTexts::beta, UpdatesTexts::betaNote, beta_));
    page->addSection("version")->add("version", versionRow_)->setValue(check_);

    // These values live with the updater, so the pane is drawn again after each write.
    automatic_->setOnToggle([this](bool on) {
        // The updater may be null here and is passed on as it is. The click has not moved the
        // switch, so without the refresh request below it would go on showing the old value.
        UpdatesPaneState::setInstallsAutomatically(updates_.get(), *writes_, on);
        requestRefresh();
    });
    beta_->setOnToggle([this](bool on) {
        UpdatesPaneState::setReceivesBetas(updates_.get(), *writes_, on);
        requestRefresh();
    });
    connect(check_, &QPushButton::clicked, this,
            [this] { UpdatesPaneState::checkForUpdates(updates_.get()); });
}

// `setOn` doesn't call the toggle handlers, so drawing the state never writes it back. The version
// row has no title until this first runs.
void UpdatesPane::refresh() {
    const UpdatesPaneState content = UpdatesPaneState::make(updates_.get(), version_);
    automatic_->setOn(content.installsAutomatically);
    automaticRow_->setSecondLine(std::string(content.automaticNote));
    beta_->setOn(content.receivesBetas);
    versionRow_->setTitle(content.versionLine);
    check_->setEnabled(content.canCheck);
}

} // namespace kestrova::ui
