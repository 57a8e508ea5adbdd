// The desktop program: Kestrova with the simulated Mail in a window of its own.
//
//   kestrova [--untrusted] [--tour | --keys "j j e"] [--replacing PID] [--dump-ax PATH] [kestrova://…]
//
// --untrusted starts without Accessibility trust (the window's Simulation menu grants it);
// --tour plays the scripted tour and --keys the given keys into the simulated Mail, print one line
// per key and exit. A second start while a copy runs hands over to it and ends; the URLs of
// Kestrova's own scheme it was given go to the running copy, which opens them.

#include "app/links/MessageLinks.hpp"
#include "ui/desktop/DesktopProgram.hpp"
#include "ui/desktop/KeyTour.hpp"
#include "ui/ports/QtProcessFacts.hpp"

#include <QApplication>
#include <QStringList>
#include <iostream>
#include <memory>

namespace {

struct Arguments {
    bool trusted = true;
    std::optional<std::string> keys;
    /// Every argument after the program's path, for the application to read.
    std::vector<std::string> all;
};

std::optional<Arguments> readArguments(const QStringList& list) {
    Arguments arguments;
    for (qsizetype index = 1; index < list.size(); ++index) {
        const QString& argument = list[index];
        arguments.all.push_back(argument.toStdString());
        const bool hasValue = index + 1 < list.size();
        if (argument == "--untrusted") {
            arguments.trusted = false;
        } else if (argument == "--tour") {
            arguments.keys = std::string(kestrova::ui::TourKeys::defaultTour);
        } else if (argument == "--keys" && hasValue) {
            arguments.keys = list[++index].toStdString();
            arguments.all.push_back(*arguments.keys);
        } else if ((argument == "--dump-ax" || argument == "--replacing") && hasValue) {
            arguments.all.push_back(list[++index].toStdString());
        } else if (!kestrova::MessageLinks::isOwnURL(arguments.all.back())) {
            return std::nullopt;
        }
    }
    return arguments;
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
    QApplication application(argc, argv);
    const auto arguments = readArguments(QApplication::arguments());
    if (!arguments) {
        std::cerr << "usage: kestrova [--untrusted] [--tour | --keys \"j j e\"] [--replacing PID] "
                     "[--dump-ax PATH] [kestrova://message/...]\n";
        return 2;
    }
    std::optional<std::vector<kestrova::ui::TourKey>> keys;
    if (arguments->keys) {
        auto parsed = kestrova::ui::TourKeys::parse(*arguments->keys);
        if (const auto* refused = std::get_if<kestrova::ui::TourKeys::Refusal>(&parsed)) {
            std::cerr << "kestrova: cannot type \"" << refused->word << "\": " << refused->reason << "\n";
            return 2;
        }
        keys = std::get<std::vector<kestrova::ui::TourKey>>(std::move(parsed));
        kestrova::ui::KeyTour::quietOffscreenWarnings();
    }
    kestrova::ui::DesktopProgram program(
        {.trusted = arguments->trusted, .arguments = arguments->all, .bundle = bundle()});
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
