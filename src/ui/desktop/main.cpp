// The desktop program: Kestrova with the simulated Mail in a window of its own.
//
//   kestrova [--untrusted] [--tour | --keys "j j e"] [--replacing PID] [--dump-ax PATH] [kestrova://…]
//
// --untrusted starts without Accessibility trust (the window's Simulation menu grants it);
// --tour plays the scripted tour and --keys the given keys into the simulated Mail, print one line
// per key and exit; -h or --help prints the usage, and --keys without its keys prints it and exits
// with 2. Arguments the program does not know are passed over with a note. A second start while a
// copy runs hands over to it and ends; the URLs of Kestrova's own scheme it was given go to the
// running copy, which opens them. Without a display it says so and exits with 1, unless it
// handed over. SIGTERM, SIGINT and SIGHUP end the program as its Quit does.

#include "app/delegate/AppDelegate.hpp"
#include "app/delegate/ProcessArguments.hpp"
#include "app/instance/SingleInstance.hpp"
#include "core/support/Duration.hpp"
#include "core/support/Text.hpp"
#include "platform/files/TemporaryDirectory.hpp"
#include "platform/files/UserFolder.hpp"
#include "ui/desktop/DesktopProgram.hpp"
#include "ui/desktop/DisplayChoice.hpp"
#include "ui/desktop/KeyTour.hpp"
#include "ui/desktop/PlatformStartGuard.hpp"
#include "ui/desktop/StartingCopy.hpp"
#include "ui/ports/QtProcessFacts.hpp"
#include "ui/ports/QuitSignals.hpp"
#include "ui/ports/RuntimeFolder.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

namespace {

constexpr const char* runtimeVariable = "XDG_RUNTIME_DIR";
/// Set only while Qt starts, so that the programs Kestrova starts choose their own.
constexpr const char* platformVariable = "QT_QPA_PLATFORM";
/// How long Qt has to connect to the display that answered the check, and to come up on it.
constexpr kestrova::Duration platformPatience = kestrova::Duration::seconds(5);
/// A value given on the command line is cut here when it is shown.
constexpr std::size_t shownScalars = 80;

std::vector<std::string> standardStrings(const QStringList& list) {
    std::vector<std::string> strings;
    for (qsizetype index = 1; index < list.size(); ++index) {
        strings.push_back(list[index].toStdString());
    }
    return strings;
}

/// The bundle the program runs from; outside one when its info file is damaged.
kestrova::BundleFacts bundle() {
    const auto facts = kestrova::ui::QtProcessFacts::bundleIn(kestrova::ui::QtProcessFacts::programFolder());
    if (!facts) {
        std::cerr << "kestrova: the bundle's info file is damaged; running outside the bundle\n";
    }
    return facts.value_or(kestrova::BundleFacts{});
}

} // namespace

int main(int argc, char** argv) {
    // Before Qt, which needs a display to start.
    const kestrova::ProcessArguments given =
        kestrova::ProcessArguments::read(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    if (given.help) {
        std::cout << kestrova::ProcessArguments::usage << '\n';
        return 0;
    }
    if (given.missingValue) {
        std::cerr << "kestrova: " << *given.missingValue << " needs a value\n"
                  << kestrova::ProcessArguments::usage << '\n';
        return 2;
    }
    const std::optional<std::string> typed =
        given.keys || !given.tour ? given.keys
                                  : std::optional<std::string>(kestrova::ui::TourKeys::defaultTour);
    std::optional<std::vector<kestrova::ui::TourKey>> keys;
    if (typed) {
        auto parsed = kestrova::ui::TourKeys::parse(*typed);
        if (const auto* refused = std::get_if<kestrova::ui::TourKeys::Refusal>(&parsed)) {
            std::cerr << "kestrova: cannot type " << kestrova::text::shownQuoted(refused->word, shownScalars)
                      << ": " << refused->reason << "\n";
            return 2;
        }
        keys = std::get<std::vector<kestrova::ui::TourKey>>(std::move(parsed));
    }
    // Before the runtime folder, which may be made in the temporary folder.
    if (const std::optional<std::string> note = kestrova::platform::TemporaryDirectory::choose(
                                                    kestrova::platform::UserFolder::environment("TMPDIR"))
                                                    .note) {
        std::cerr << "kestrova: " << *note << '\n';
    }
    // Before Qt, which warns about a runtime folder it has to choose.
    const char* personsRuntime = std::getenv(runtimeVariable);
    const std::optional<std::string> runtimeGiven =
        personsRuntime == nullptr ? std::nullopt : std::optional<std::string>(personsRuntime);
    if (const std::optional<std::string> note = kestrova::ui::RuntimeFolder::provideUser()) {
        std::cerr << "kestrova: " << *note << '\n';
    }
    std::optional<std::filesystem::path> runtime;
    kestrova::BundleFacts facts;
    kestrova::ui::StartingCopy::Outcome starting;
    {
        // A second start hands over before any display is needed, so that a display that does not
        // answer, or a platform Qt cannot start, never keeps its request from the running copy.
        const QCoreApplication settling(argc, argv);
        runtime = kestrova::ui::RuntimeFolder::user();
        facts = bundle();
        starting = kestrova::ui::StartingCopy::settle(
            runtime, kestrova::ProcessArguments::read(standardStrings(QCoreApplication::arguments())).all,
            facts, std::cerr);
    }
    if (starting.exitStatus) {
        return *starting.exitStatus;
    }
    kestrova::ui::CheckedDisplay display = kestrova::ui::DisplayChoice::ofProcess(
        std::vector<std::string>(argv + std::min(argc, 1), argv + argc), runtimeGiven);
    if (display.choice.missing) {
        std::cerr << "kestrova: " << *display.choice.missing << '\n';
        return 1;
    }
    if (display.choice.platform) {
        ::setenv(platformVariable, display.choice.platform->c_str(), 1);
    }
    std::optional<QApplication> application;
    kestrova::ui::PlatformStartGuard::startQt(platformPatience, [&] { application.emplace(argc, argv); });
    display.keptOpen.reset();
    if (display.choice.platform) {
        ::unsetenv(platformVariable);
    }
    // A folder made for Kestrova is its own: what it starts (the file manager, the link opener)
    // gets the person's environment, and would take the folder for the desktop's.
    if (runtimeGiven) {
        ::setenv(runtimeVariable, runtimeGiven->c_str(), 1);
    } else {
        ::unsetenv(runtimeVariable);
    }
    const kestrova::ProcessArguments arguments =
        kestrova::ProcessArguments::read(standardStrings(QApplication::arguments()));
    for (const std::string& unknown : arguments.unknown) {
        std::cerr << "kestrova: passing over the argument \"" << unknown << "\"\n";
    }
    if (keys) {
        kestrova::ui::KeyTour::quietOffscreenWarnings();
    }
    const auto mailFolder = kestrova::ui::DesktopProgram::mailFolder(runtime);
    if (mailFolder->path().empty()) {
        std::cerr << "kestrova: the simulated Mail cannot start: no folder for its files can be made ("
                  << mailFolder->failure() << ")\n";
        return 1;
    }
    // Taken from here on, so that a signal while the program is built is not the system's end of
    // it, and heard once the program can quit.
    kestrova::ui::QuitSignals politeEnd;
    kestrova::ui::DesktopProgram program({.trusted = arguments.trusted,
                                          .runtimeFolder = runtime,
                                          .arguments = arguments.all,
                                          .bundle = facts,
                                          .lock = starting.lock,
                                          .mailFolder = mailFolder});
    politeEnd.quitWith([&program] { program.quit(); });
    std::unique_ptr<kestrova::ui::KeyTour> tour;
    if (program.launch()) {
        program.window().show();
        if (keys) {
            tour = std::make_unique<kestrova::ui::KeyTour>(program, std::move(*keys), std::cout,
                                                           [](int status) { QApplication::exit(status); });
            tour->start();
        }
    } else if (const auto& handed = program.delegate().handedOver()) {
        // Another copy registered after the first look.
        std::cerr << kestrova::SingleInstance::leftOutNote(*handed);
    }
    return program.run();
}
