// The desktop program: Kestrova with the simulated Mail in a window of its own.
//
//   kestrova [--untrusted] [--tour | --keys "j j e"]
//
// --untrusted starts without Accessibility trust (the window's Simulation menu grants it);
// --tour plays the scripted tour and --keys the given keys into the simulated Mail, print one line
// per key and exit.

#include "ui/desktop/DesktopProgram.hpp"
#include "ui/desktop/KeyTour.hpp"

#include <QApplication>
#include <QStringList>
#include <iostream>
#include <memory>

namespace {

struct Arguments {
    bool trusted = true;
    bool dumpAX = false;
    std::optional<std::string> keys;
};

std::optional<Arguments> readArguments(const QStringList& list) {
    Arguments arguments;
    for (qsizetype index = 1; index < list.size(); ++index) {
        const QString& argument = list[index];
        if (argument == "--untrusted") {
            arguments.trusted = false;
        } else if (argument == "--dump-ax") {
            arguments.dumpAX = true;
        } else if (argument == "--tour") {
            arguments.keys = std::string(kestrova::ui::TourKeys::defaultTour);
        } else if (argument == "--keys" && index + 1 < list.size()) {
            arguments.keys = list[++index].toStdString();
        } else {
            return std::nullopt;
        }
    }
    return arguments;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const auto arguments = readArguments(QApplication::arguments());
    if (!arguments) {
        std::cerr << "usage: kestrova [--untrusted] [--tour | --keys \"j j e\"]\n";
        return 2;
    }
    if (arguments->dumpAX) {
        std::cerr << "kestrova: the structure-dump mode is not available in this build\n";
        return 1;
    }
    std::optional<std::vector<kestrova::ui::TourKey>> keys;
    if (arguments->keys) {
        keys = kestrova::ui::TourKeys::parse(*arguments->keys);
        if (!keys) {
            std::cerr << "kestrova: cannot type the keys \"" << *arguments->keys << "\"\n";
            return 2;
        }
    }
    kestrova::ui::DesktopProgram program({.trusted = arguments->trusted});
    program.window().show();
    std::unique_ptr<kestrova::ui::KeyTour> tour;
    if (keys) {
        tour = std::make_unique<kestrova::ui::KeyTour>(program, std::move(*keys), std::cout,
                                                       [](int status) { QApplication::exit(status); });
        tour->start();
    }
    return QApplication::exec();
}
