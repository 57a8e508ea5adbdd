// The desktop program: Kestrova with the simulated Mail in a window of its own.
//
//   kestrova [--untrusted] [--tour | --keys "j j e"] [--replacing PID] [--dump-ax PATH] [kestrova://…]
//
// --untrusted starts without Accessibility trust (the window's Simulation menu grants it);
// --tour plays the scripted tour and --keys the given keys into the simulated Mail, print one line
// per key and exit; --help prints the usage. Arguments the program does not know are passed over
// with a note. A second start while a copy runs hands over to it and ends; the URLs of
// Kestrova's own scheme it was given go to the running copy, which opens them.

#include "app/delegate/ProcessArguments.hpp"
#include "ui/desktop/DesktopProgram.hpp"
#include "ui/desktop/KeyTour.hpp"
#include "ui/ports/QtProcessFacts.hpp"

#include <QApplication>
#include <QStringList>
#include <algorithm>
#include <iostream>
#include <memory>

namespace {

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
    if (kestrova::ProcessArguments::read(std::vector<std::string>(argv + std::min(argc, 1), argv + argc))
            .help) {
        std::cout << kestrova::ProcessArguments::usage << '\n';
        return 0;
    }
    QApplication application(argc, argv);
    const kestrova::ProcessArguments arguments =
        kestrova::ProcessArguments::read(standardStrings(QApplication::arguments()));
    for (const std::string& unknown : arguments.unknown) {
        std::cerr << "kestrova: passing over the argument \"" << unknown << "\"\n";
    }
    const std::optional<std::string> typed =
        arguments.keys || !arguments.tour ? arguments.keys
                                          : std::optional<std::string>(kestrova::ui::TourKeys::defaultTour);
    std::optional<std::vector<kestrova::ui::TourKey>> keys;
    if (typed) {
        keys = kestrova::ui::TourKeys::parse(*typed);
        if (!keys) {
            std::cerr << "kestrova: cannot type the keys \"" << *typed << "\"\n";
            return 2;
        }
    }
    kestrova::ui::DesktopProgram program(
        {.trusted = arguments.trusted, .arguments = arguments.all, .bundle = bundle()});
    std::unique_ptr<kestrova::ui::KeyTour> tour;
    if (program.launch()) {
        program.window().show();
        if (keys) {
            tour = std::make_unique<kestrova::ui::KeyTour>(program, std::move(*keys), std::cout,
                                                           [](int status) { QApplication::exit(status); });
            tour->start();
        }
    }
    return program.run();
}
