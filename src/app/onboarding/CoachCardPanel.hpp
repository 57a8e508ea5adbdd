#pragma once

// The onboarding coach card: a floating card at the top right of Mail's main window that shows one
// tour step at a time (the key to press, a title, a short explanation, progress dots and "Skip
// tour"), then asks whether to start at login. It never takes the keyboard from Mail, and speaks
// each new content once. Main thread only.

#include "app/onboarding/CoachCardView.hpp"
#include "app/onboarding/CoachContent.hpp"
#include "app/ports/Announcer.hpp"
#include "app/ports/MainSchedule.hpp"
#include "platform/ax/AXValue.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova {

class CoachCardPanel : public std::enable_shared_from_this<CoachCardPanel> {
public:
    struct Ports {
        std::shared_ptr<CoachCardView> view;
        std::shared_ptr<MainSchedule> schedule;
        std::shared_ptr<Announcer> announcer;
    };

    static constexpr double width = 340;
    /// The card's inset on the left, top and right.
    static constexpr double pad = 18;
    static constexpr double cornerRadius = 22;
    /// The card's right edge lies this far in from the right of Mail's window, its top edge this
    /// far below Mail's top.
    static constexpr double rightInset = 24;
    static constexpr double topInset = 64;

    static constexpr std::string_view skipTitle = "Skip tour";
    static constexpr std::string_view loginTitle = "Done. These keys work whenever Mail is in front.";
    static constexpr std::string_view loginBody =
        "Keep them working after a restart? Kestrova can start itself when you log in.";
    static constexpr std::string_view updatesTitle = "Install updates automatically";
    static constexpr std::string_view notNowTitle = "Not Now";
    static constexpr std::string_view startAtLoginTitle = "Start at Login";

    /// The card, hidden and without content; its buttons call the handlers below.
    static std::shared_ptr<CoachCardPanel> make(Ports ports);
    CoachCardPanel(const CoachCardPanel&) = delete;
    CoachCardPanel& operator=(const CoachCardPanel&) = delete;

    /// "Skip tour".
    std::function<void()> onSkip;
    /// "Start at Login" (true) or "Not Now" (false), and whether the updates checkbox is on.
    std::function<void(bool startAtLogin, bool installUpdates)> onLoginAnswer;

    /// Shows `content` over Mail's window frame (origin at the bottom left of the primary screen).
    /// Views are rebuilt and the content spoken only when the content changed; a card that only
    /// moved, or comes back with the same content, is moved or shown silently.
    void show(const CoachContent& content, const platform::AXRect& over);
    /// Hides the card; its content stays for the next showing.
    void orderOut();
    const std::optional<CoachContent>& content() const { return content_; }
    /// Forgets the content, so that the next showing builds and speaks the card afresh.
    void clearContent() { content_.reset(); }

    /// The card's frame over Mail's window for a fitting height.
    static platform::AXRect frame(const platform::AXRect& mailWindow, double fittingHeight);
    /// One dot per step, filled up to and including the current one.
    static std::vector<bool> progressDots(const CoachContent::Step& step);
    /// What is spoken, and what the card is called, for a content.
    static std::string announcement(const CoachContent& content);

private:
    explicit CoachCardPanel(Ports ports);

    void answer(bool startAtLogin) const;

    Ports ports_;
    std::optional<CoachContent> content_;
};

} // namespace kestrova
