#pragma once

// The model behind the Accessibility window: whether access is off, awaited or on, whether to show
// the hint that offers resetting the privacy entry, and every text and button the window shows for
// that state. The onboarding controller changes it; the window follows each change.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrova {

class AccessibilitySheetModel {
public:
    enum class Status { off, waiting, on };
    enum class Action { openSettings, notNow, resetEntry, done };
    /// The keys a window answers with a button of its own.
    enum class Key { returnKey, escape };

    struct Button {
        std::string title;
        Action action;
        bool operator==(const Button&) const = default;
    };

    static constexpr std::string_view windowTitle = "Accessibility";
    static constexpr std::string_view explanation =
        "To see the keys you press in Mail, Kestrova needs Accessibility access. Open System Settings, "
        "then switch Kestrova on.";
    static constexpr std::string_view privacyNote =
        "Kestrova acts only while Mail is in front. Keystrokes are not stored and not sent anywhere.";
    static constexpr std::string_view stuckHint =
        "Switched Kestrova on and still waiting? An entry from another copy of Kestrova may be in the way. "
        "Reset it, then switch Kestrova on again.";
    static constexpr std::string_view resetTitle = "Reset Kestrova’s Entry";

    AccessibilitySheetModel(Status status, bool stuck, std::string doneTitle);

    Status status() const { return status_; }
    bool stuck() const { return stuck_; }
    /// "Next" during onboarding, "Done" afterwards.
    const std::string& doneTitle() const { return doneTitle_; }
    void setStatus(Status status);
    void setStuck(bool stuck);
    /// Called after each change of the status or the stuck hint.
    void setOnChange(std::function<void()> onChange) { onChange_ = std::move(onChange); }

    std::string title() const;
    /// Why access is needed and how to give it, while it is not on; nothing once it is, when the
    /// title and the status say so.
    std::optional<std::string_view> shownExplanation() const;
    std::string statusText() const;
    /// The status icon's symbol; nothing while waiting, which shows a spinner instead.
    std::optional<std::string> statusSymbol() const;
    /// The buttons of the bottom row, left to right: the done button once access is on, else
    /// "Not Now" and "Open Accessibility Settings".
    std::vector<Button> buttons() const;
    /// What Return (the default button) and Escape (the cancel button) press; Escape presses
    /// nothing once access is on.
    std::optional<Action> actionFor(Key key) const;

private:
    Status status_;
    bool stuck_;
    std::string doneTitle_;
    std::function<void()> onChange_;
};

} // namespace kestrova
