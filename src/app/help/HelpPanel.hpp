#pragma once

// The keyboard-shortcut overlay: a card over Mail's window listing every key in force, shown
// until the next key press or click, or until an application other than Mail comes to the front.
// On a card cut to its screen the scroll keys typed into Mail scroll it instead of closing it.

#include "app/help/HelpScroll.hpp"
#include "app/help/HelpWindowView.hpp"
#include "app/ports/Activation.hpp"
#include "app/ports/EventMonitor.hpp"
#include "app/ports/MainSchedule.hpp"
#include "app/ports/Screens.hpp"
#include "core/keymap/HelpSheet.hpp"
#include "core/support/Uptime.hpp"
#include "platform/ax/AXValue.hpp"
#include "platform/dispatch/Subscription.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class HelpPanel : public std::enable_shared_from_this<HelpPanel> {
public:
    struct Ports {
        std::shared_ptr<MainSchedule> schedule;
        std::shared_ptr<Screens> screens;
        std::shared_ptr<EventMonitor> monitor;
        std::shared_ptr<Activation> activation;
    };

    /// The overlay's title over the help sheet.
    static constexpr std::string_view title = "Keyboard shortcuts";
    /// Mail coming to the front keeps the overlay.
    static constexpr std::string_view mailBundleIdentifier = "com.apple.mail";

    static std::shared_ptr<HelpPanel> make(std::shared_ptr<HelpWindowView> view, Ports ports);
    HelpPanel(const HelpPanel&) = delete;
    HelpPanel& operator=(const HelpPanel&) = delete;

    /// Called once the overlay has shown, and once it has closed.
    std::function<void()> onVisibilityChange;

    bool isVisible() const;
    /// Closes the overlay when it shows; else shows `sections` under `title` centred on `near`
    /// (the main screen's visible frame without it), within its screen's visible frame, in as many
    /// columns as fit side by side there. Without either frame nothing shows.
    void toggle(const std::string& title, const std::vector<HelpSection>& sections,
                const std::optional<platform::AXRect>& near);
    /// Removes the observers, orders the window out and drops its card.
    void close();
    /// A key-down typed into Mail while the overlay shows: on a card that scrolls, an unmodified
    /// scroll key (see `helpScroll`) scrolls it; any other key closes it. `reachesMail` for a key
    /// that goes on to Mail, which always closes it.
    void takeKey(std::uint16_t keyCode, bool reachesMail);
    void removeObservers();

private:
    HelpPanel(std::shared_ptr<HelpWindowView> view, Ports ports);

    void installObservers();
    void tellVisibility() const;
    /// Whether the event happened since the overlay showed, not before (the press that opened it).
    bool isFresh(const MonitoredEvent& event) const;
    bool isOnOverlay(const MonitoredEvent& event) const;

    std::shared_ptr<HelpWindowView> view_;
    Ports ports_;
    std::optional<platform::AXRect> frame_;
    bool scrolls_ = false;
    Uptime shownAt_{};
    platform::Subscription globalMonitor_;
    platform::Subscription localMonitor_;
    platform::Subscription activationObserver_;
};

} // namespace kestrova
