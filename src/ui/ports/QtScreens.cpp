#include "ui/ports/QtScreens.hpp"

#include "ui/ports/ScreenCoordinates.hpp"

#include <QGuiApplication>
#include <QScreen>

namespace kestrova::ui {

namespace {

Screen screenOf(const QScreen& screen, const ScreenCoordinates& coordinates) {
    return {coordinates.fromQt(screen.geometry()), coordinates.fromQt(screen.availableGeometry())};
}

} // namespace

std::vector<Screen> QtScreens::screens() const {
    const ScreenCoordinates coordinates = ScreenCoordinates::current();
    const QScreen* primary = QGuiApplication::primaryScreen();
    std::vector<Screen> all;
    if (primary != nullptr) {
        all.push_back(screenOf(*primary, coordinates));
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            all.push_back(screenOf(*screen, coordinates));
        }
    }
    return all;
}

std::optional<Screen> QtScreens::mainScreen() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) {
        return std::nullopt;
    }
    return screenOf(*primary, ScreenCoordinates::current());
}

} // namespace kestrova::ui
