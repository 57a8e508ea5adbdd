#pragma once

#include "app/ports/Screens.hpp"
#include "platform/workspace/Workspace.hpp"

#include <QObject>
#include <QScreen>
#include <functional>
#include <memory>

namespace kestrova::ui {

/// The screens Qt knows, the primary one first; the visible frame is the available geometry.
class QtScreens final : public Screens {
public:
    std::vector<Screen> screens() const override;
    std::optional<Screen> mainScreen() const override;

    /// The screens' frames in Qt's coordinates, the primary one first.
    static std::vector<platform::ScreenFrame> frames();

    /// Calls `changed` whenever a screen comes or goes, the primary one changes, or a screen's size,
    /// scale or available area changes, for as long as it is kept.
    class Changes {
    public:
        explicit Changes(std::function<void()> changed);
        Changes(const Changes&) = delete;
        Changes& operator=(const Changes&) = delete;

    private:
        void follow(const QScreen& screen);

        std::unique_ptr<QObject> context_;
        std::function<void()> changed_;
    };
};

} // namespace kestrova::ui
