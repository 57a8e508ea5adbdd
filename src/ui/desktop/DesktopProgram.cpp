#include "ui/desktop/DesktopProgram.hpp"

#include "engine/keyboard/LayoutScanner.hpp"
#include "engine/mailengine/CommandOutcome.hpp"
#include "engine/mailengine/MailEngineDelegate.hpp"
#include "engine/mailengine/PrefixReport.hpp"
#include "engine/pickers/PickerKind.hpp"
#include "engine/pickers/PickerPresenting.hpp"
#include "platform/defaults/FileUserDefaults.hpp"
#include "platform/files/StateDirectory.hpp"
#include "platform/log/SyslogSystemLog.hpp"

namespace kestrova::ui {

namespace {

/// How often the simulated Accessibility's call log is emptied; nothing in the program reads it.
constexpr double callLogTrimInterval = 60;

/// No picker panels yet: every picker is refused, so its Command ends quietly.
class RefusingPickers final : public PickerPresenting {
public:
    bool isPresented() const override { return false; }
    void present(const PickerKind&, std::int32_t, std::optional<platform::AXRect>,
                 Completion completion) override {
        completion(std::nullopt);
    }
    void offer(const PickerContent&) override {}
    void dismiss() override {}
};

std::filesystem::path logFolder(const DesktopProgram::Options& options) {
    if (options.logFolder) {
        return *options.logFolder;
    }
    return platform::StateDirectory::kestrova().value_or(std::filesystem::temp_directory_path() / "Kestrova");
}

std::shared_ptr<platform::UserDefaults> userDefaults(const DesktopProgram::Options& options,
                                                     std::shared_ptr<platform::SystemLog> log) {
    const std::string domain(DesktopProgram::bundleIdentifier);
    if (options.settingsFolder) {
        return std::make_shared<platform::FileUserDefaults>(*options.settingsFolder, domain, std::move(log));
    }
    return std::make_shared<platform::FileUserDefaults>(domain, std::move(log));
}

LayoutScan layoutScan(platform::KeyboardLayouts& layouts, std::shared_ptr<platform::MainQueue> mainQueue) {
    return LayoutScanner(layouts, std::move(mainQueue)).fallback().scan();
}

} // namespace

/// Writes each Command's line to the Command Log; the rest of the application's reactions are not
/// wired in this build yet.
class DesktopProgram::Delegate final : public MailEngineDelegate {
public:
    explicit Delegate(CommandLogWriter& log) : log_(log) {}

    void engineDidCarryOut(MailEngine&, const CommandOutcome& outcome) override {
        log_.append(CommandLogEntry::commandLine(outcome.command, outcome.context, outcome.time,
                                                 outcome.failure, outcome.success));
    }
    void engineDidDeactivate(MailEngine&) override {}
    bool engineIsHelpVisible(MailEngine&) override { return false; }
    void engineShouldDismissHelp(MailEngine&) override {}
    void engineDidFinishSelfCheck(MailEngine&, const SelfCheckReport&) override {}
    void enginePrefixDidChange(MailEngine&, const std::optional<PrefixReport>&) override {}
    void engineSelectModeRingDidChange(MailEngine&, const std::optional<platform::AXRect>&) override {}

private:
    CommandLogWriter& log_;
};

DesktopProgram::DesktopProgram(Options options)
    : simulated_(clock_, dispatch_, sim::MailScenario::desktopMail(), options.trusted),
      systemLog_(std::make_shared<platform::SyslogSystemLog>()),
      settings_(SettingsStore::make(userDefaults(options, systemLog_), dispatch_.mainQueue())),
      log_(std::make_unique<CommandLogWriter>(logFolder(options), dispatch_,
                                              std::make_shared<platform::SystemClock>(), systemLog_)),
      permission_(std::make_unique<AccessibilityPermission>(
          simulated_.ax, simulated_.runner, dispatch_.mainQueue(),
          platform::ProcessIdentity{std::string(bundleIdentifier)})),
      pickers_(std::make_shared<RefusingPickers>()) {
    engine_ =
        MailEngine::make({simulated_.ax, clock_, dispatch_, simulated_.events, simulated_.workspace, layouts_,
                          simulated_.hid, simulated_.mailStrings(), simulated_.files, simulated_.system},
                         pickers_);
    delegate_ = std::make_shared<Delegate>(*log_);
    engine_->setSettings(settings_->current());
    engine_->setDelegate(delegate_);
    log_->setEnabled(settings_->current().commandLogEnabled);
    settings_->setOnChange(
        [weak = std::weak_ptr(engine_), log = log_.get()](const KestrovaSettings& settings) {
            if (const auto engine = weak.lock()) {
                engine->setSettings(settings);
                log->setEnabled(settings.commandLogEnabled);
            }
        });
    log_->trim();
    permission_->whenTrusted([weak = std::weak_ptr(engine_)] {
        const auto engine = weak.lock();
        return engine && engine->start();
    });

    window_ = std::make_unique<SimulatedMailWindow>(simulated_.mail.model(), simulated_.events,
                                                    layoutScan(layouts_, dispatch_.mainQueue()));
    window_->addSimulationAction(QStringLiteral("Grant Accessibility Access"),
                                 [this] { simulated_.ax.setTrusted(true); });
    callLogTrim_ = dispatch_.mainQueue()->scheduleRepeating(callLogTrimInterval, callLogTrimInterval,
                                                            [this] { simulated_.ax.clearCallLog(); });
}

DesktopProgram::~DesktopProgram() {
    if (permission_->isTrusted()) {
        engine_->stop();
    }
    // The simulated Mail's queues hold their work past their owners; none may run once they go.
    dispatch_.close();
}

} // namespace kestrova::ui
