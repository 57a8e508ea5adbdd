/*
 * Turns Qt's list of screens into the program's own values, read afresh on each call. `screens`
 * and `mainScreen` convert through `ScreenCoordinates`, while `frames` keeps Qt's numbers;
 * `screens` and `frames` share one order, from `primaryFirst`. `Changes` only tells that something
 * changed, so its callback has to ask again for the new state.
 */
#include "ui/ports/QtScreens.hpp"

#include "ui/ports/ScreenCoordinates.hpp"

#include <QGuiApplication>
#include <QScreen>

namespace kestrova::ui {

namespace {

Screen screenOf(const QScreen& screen, const ScreenCoordinates& coordinates) {
    return {coordinates.fromQt(screen.geometry()), coordinates.fromQt(screen.availableGeometry())};
}

// With Qt listing A, B, C and B primary, the result is B, A, C. Without a primary screen the list
// keeps Qt's order.
std::vector<const QScreen*> primaryFirst() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    std::vector<const QScreen*> screens;
    if (primary != nullptr) {
        screens.push_back(primary);
    }
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) {
            screens.push_back(screen);
        }
    }
    return screens;
}

} // namespace

std::vector<Screen> QtScreens::screens() const {
    // Read once, so that every screen in the list is converted the same way.
    const ScreenCoordinates coordinates = ScreenCoordinates::current();
    std::vector<Screen> all;
    for (const QScreen* screen : primaryFirst()) {
        all.push_back(screenOf(*screen, coordinates));
    }
    return all;
}

std::vector<platform::ScreenFrame> QtScreens::frames() {
    std::vector<platform::ScreenFrame> all;
    for (const QScreen* screen : primaryFirst()) {
        const QRect geometry = screen->geometry();
        all.push_back({static_cast<double>(geometry.x()), static_cast<double>(geometry.y()),
                       static_cast<double>(geometry.width()), static_cast<double>(geometry.height())});
    }
    return all;
}

QtScreens::Changes::Changes(std::function<void()> changed)
    : context_(std::make_unique<QObject>()), changed_(std::move(changed)) {
    // `context_` is the receiver of each connection, so destroying it ends them all. A new screen
    // is followed before `changed_` runs, so its later changes are reported too.
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, context_.get(), [this](QScreen* screen) {
        follow(*screen);
        changed_();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, context_.get(), [this] { changed_(); });
    QObject::connect(qGuiApp, &QGuiApplication::primaryScreenChanged, context_.get(), [this] { changed_(); });
    // `screenAdded` tells only of later screens, so those already there are followed here.
    for (const QScreen* screen : QGuiApplication::screens()) {
        follow(*screen);
    }
}

// Nothing undoes this when a screen goes: Qt drops the connections with the `QScreen`. One change
// can raise both signals and so call `changed_` twice.
void QtScreens::Changes::follow(const QScreen& screen) {
    // A change of scale reaches Qt as a change of the screen's size in its coordinates.
    QObject::connect(&screen, &QScreen::geometryChanged, context_.get(), [this] { changed_(); });
    QObject::connect(&screen, &QScreen::availableGeometryChanged, context_.get(), [this] { changed_(); });
}

std::optional<Screen> QtScreens::mainScreen() const {
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (primary == nullptr) {
        return std::nullopt;
    }
    return screenOf(*primary, ScreenCoordinates::current());
}

} // namespace kestrova::ui
