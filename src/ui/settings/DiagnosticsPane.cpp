/*
 * Builds the form once in the constructor, then keeps it current through `refresh`, which turns
 * the models and the log file's presence into one DiagnosticsPaneState and writes that to the
 * widgets. The switch and the buttons act on the models, except that deleting first goes through
 * the confirmation. While the pane shows, a timer compares the file's presence with the delete
 * button and refreshes on a difference.
 */
#include "ui/settings/DiagnosticsPane.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <chrono>

namespace kestrova::ui {

namespace {

namespace Texts = DiagnosticsPaneTexts;

} // namespace

DiagnosticsPane::DiagnosticsPane(SettingsPaneModels& models, RevealFolder revealFolder)
    : models_(models), revealFolder_(std::move(revealFolder)), commandLog_(new SwitchButton),
      showInFinder_(new QPushButton(qString(Texts::showInFinder))),
      deleteLog_(new QPushButton(qString(Texts::deleteLog))),
      createReport_(new QPushButton(qString(Texts::createReport))), contextRow_(new FormRow(Texts::context)),
      confirmation_(new ConfirmationDialog(Texts::deleteTitle, Texts::deleteButton, this)) {
    auto* page = new FormPage;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    FormSection* log = page->addSection("commandLog");
    auto* logRow = log->add("commandLog", new FormRow(Texts::commandLog));
    logRow->setSecondLine(std::string(Texts::commandLogNote));
    logRow->setValue(commandLog_);
    auto* buttons = log->add("buttons", new QWidget);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(12, 6, 12, 6);
    buttonRow->addWidget(showInFinder_);
    buttonRow->addStretch(1);
    buttonRow->addWidget(deleteLog_);
    log->setFooter(std::string(Texts::commandLogFooter));

    auto* reportRow = page->addSection("report")->add("report", new FormRow(Texts::report));
    reportRow->setSecondLine(std::string(Texts::reportNote));
    reportRow->setValue(createReport_);

    FormSection* context = page->addSection("context");
    // `refresh` casts this row's value to FormLabel without a check, so the value must stay a
    // FormLabel.
    context->add("context", contextRow_)->setValue(new FormLabel({}, NamedColor::secondary));
    static_cast<FormLabel*>(contextRow_->value())->setSelectable();
    context->setFooter(std::string(Texts::contextFooter));

    commandLog_->setOnToggle([this](bool on) { models_.settings->setCommandLogEnabled(on); });
    connect(showInFinder_, &QPushButton::clicked, this,
            [this] { DiagnosticsPaneState::showLogFolder(models_, revealFolder_); });
    // Refreshes first, so the question carries the message worked out at this click and not one
    // left from an earlier redraw.
    connect(deleteLog_, &QPushButton::clicked, this, [this] {
        refresh();
        confirmation_->ask();
    });
    connect(createReport_, &QPushButton::clicked, this,
            [this] { models_.actions.createDiagnosticsReport(); });
    // As often as the context line: the log's buttons follow a file that comes or goes.
    logWatch_.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double>(SystemStateModel::contextLineInterval.inSeconds())));
    // The delete button's enabled state, set by `refresh`, stands for what was last shown.
    // Comparing against it keeps a tick with no change from redrawing the pane.
    connect(&logWatch_, &QTimer::timeout, this, [this] {
        if (logFileExists() != deleteLog_->isEnabled()) {
            refresh();
        }
    });
    confirmation_->setOnConfirm([this] {
        DiagnosticsPaneState::deleteLog(models_);
        requestRefresh();
    });
}

// False without a log. The error_code overload reports a failed lookup as false instead of
// throwing, which matters because the timer calls this again and again.
bool DiagnosticsPane::logFileExists() const {
    std::error_code error;
    return models_.log && std::filesystem::exists(models_.log->fileURL(), error);
}

void DiagnosticsPane::refresh() {
    const DiagnosticsPaneState content =
        DiagnosticsPaneState::make(*models_.settings, *models_.system, logFileExists());
    commandLog_->setOn(content.commandLogEnabled);
    showInFinder_->setEnabled(content.logButtonsEnabled);
    deleteLog_->setEnabled(content.logButtonsEnabled);
    confirmation_->setMessage(content.deleteMessage);
    static_cast<FormLabel*>(contextRow_->value())->display(content.contextLine);
}

// Starts two things that `paneHidden` must stop: the model's context line and the file timer. The
// timer's first check comes one interval later, not at once.
void DiagnosticsPane::paneShown() {
    models_.system->startContextLine();
    logWatch_.start();
}

void DiagnosticsPane::paneHidden() {
    models_.system->stopContextLine();
    logWatch_.stop();
}

} // namespace kestrova::ui
