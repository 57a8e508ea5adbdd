/*
 * Works out what the window shows from status_ at the moment of each call, so no text or button is
 * stored that could go stale. State changes after construction only through the two setters, which
 * store the new value before they call the change handler, so a handler that reads the model back
 * sees the new state.
 */
#include "app/onboarding/AccessibilitySheetModel.hpp"

#include <utility>

namespace kestrova {

AccessibilitySheetModel::AccessibilitySheetModel(Status status, bool stuck, std::string doneTitle)
    : status_(status), stuck_(stuck), doneTitle_(std::move(doneTitle)) {}

void AccessibilitySheetModel::setStatus(Status status) {
    // Setting the present value again is silent: a second press on the settings button sets
    // waiting over waiting and the handler does not run.
    if (status == status_) {
        return;
    }
    status_ = status;
    if (onChange_) {
        onChange_();
    }
}

void AccessibilitySheetModel::setStuck(bool stuck) {
    if (stuck == stuck_) {
        return;
    }
    stuck_ = stuck;
    if (onChange_) {
        onChange_();
    }
}

std::string AccessibilitySheetModel::title() const {
    return status_ == Status::on ? "Kestrova is connected" : "Kestrova needs Accessibility";
}

std::optional<std::string_view> AccessibilitySheetModel::shownExplanation() const {
    return status_ == Status::on ? std::nullopt : std::optional(explanation);
}

std::string AccessibilitySheetModel::statusText() const {
    switch (status_) {
    case Status::off:
        return "Accessibility is off.";
    case Status::waiting:
        return "Waiting for you to switch Kestrova on…";
    case Status::on:
        return "Accessibility is on. Kestrova is ready.";
    }
    // Each enumerator returns above; this covers a status_ outside them.
    return {};
}

std::optional<std::string> AccessibilitySheetModel::statusSymbol() const {
    switch (status_) {
    case Status::off:
        return "circle.dashed";
    case Status::waiting:
        return std::nullopt;
    case Status::on:
        return "checkmark.circle.fill";
    }
    return std::nullopt;
}

std::vector<AccessibilitySheetModel::Button> AccessibilitySheetModel::buttons() const {
    if (status_ == Status::on) {
        return {{doneTitle_, Action::done}};
    }
    return {{"Not Now", Action::notNow}, {"Open Accessibility Settings", Action::openSettings}};
}

std::optional<AccessibilitySheetModel::Action> AccessibilitySheetModel::actionFor(Key key) const {
    if (status_ == Status::on) {
        return key == Key::returnKey ? std::optional(Action::done) : std::nullopt;
    }
    // Off and waiting answer alike, so Return can open the settings again during the wait.
    return key == Key::returnKey ? Action::openSettings : Action::notNow;
}

} // namespace kestrova
