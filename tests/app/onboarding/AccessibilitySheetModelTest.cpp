/*
 * Tests the model behind the Accessibility window: which texts, symbol, buttons and key actions
 * follow from its status, and when it tells its listener of a change. The first test builds a
 * fresh model for each row of a table; the second drives one model through several changes and
 * counts the calls.
 */
#include "app/onboarding/AccessibilitySheetModel.hpp"

#include <gtest/gtest.h>

namespace kestrova {
namespace {

using Model = AccessibilitySheetModel;
using Status = Model::Status;
using Action = Model::Action;
using Key = Model::Key;

TEST(AccessibilitySheetModel, ShowsTheTextsAndButtonsOfEachStatus) {
    // An empty symbol means that no picture goes with the status, as while waiting. An empty key
    // action means that the key does nothing: with the status on there is no Not Now button, so
    // Escape has no action.
    const struct {
        Status status;
        const char* title;
        const char* statusText;
        std::optional<std::string> symbol;
        std::vector<Model::Button> buttons;
        std::optional<Action> onReturn;
        std::optional<Action> onEscape;
    } cases[] = {
        {Status::off,
         "Kestrova needs Accessibility",
         "Accessibility is off.",
         "circle.dashed",
         {{"Not Now", Action::notNow}, {"Open Accessibility Settings", Action::openSettings}},
         Action::openSettings,
         Action::notNow},
        {Status::waiting,
         "Kestrova needs Accessibility",
         "Waiting for you to switch Kestrova on…",
         std::nullopt,
         {{"Not Now", Action::notNow}, {"Open Accessibility Settings", Action::openSettings}},
         Action::openSettings,
         Action::notNow},
        {Status::on,
         "Kestrova is connected",
         "Accessibility is on. Kestrova is ready.",
         "checkmark.circle.fill",
         {{"Next", Action::done}},
         Action::done,
         std::nullopt},
    };
    for (const auto& test : cases) {
        const Model model(test.status, false, "Next");
        EXPECT_EQ(model.title(), test.title);
        // The explanation is for a user who still has to switch Accessibility on, so it goes away
        // with the status on.
        EXPECT_EQ(model.shownExplanation().has_value(), test.status != Status::on) << test.statusText;
        EXPECT_EQ(model.statusText(), test.statusText);
        EXPECT_EQ(model.statusSymbol(), test.symbol) << test.statusText;
        EXPECT_EQ(model.buttons(), test.buttons) << test.statusText;
        EXPECT_EQ(model.actionFor(Key::returnKey), test.onReturn) << test.statusText;
        EXPECT_EQ(model.actionFor(Key::escape), test.onEscape) << test.statusText;
    }
    // The title of the last button comes from the constructor's third argument, so the same status
    // can offer Next or Done.
    EXPECT_EQ(Model(Status::on, false, "Done").buttons(),
              (std::vector<Model::Button>{{"Done", Action::done}}));
}

TEST(AccessibilitySheetModel, TellsTheWindowOfEachRealChange) {
    Model model(Status::off, false, "Next");
    int changes = 0;
    model.setOnChange([&] { ++changes; });
    // Setting the values the model already holds must not call the listener.
    model.setStatus(Status::off);
    model.setStuck(false);
    EXPECT_EQ(changes, 0);
    model.setStatus(Status::waiting);
    model.setStuck(true);
    model.setStuck(true);
    model.setStatus(Status::on);
    // The three calls are off to waiting, stuck turned on, and waiting to on. The repeated
    // setStuck(true) adds none, and the change to on leaves stuck as it was.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(model.status(), Status::on);
    EXPECT_TRUE(model.stuck());
}

} // namespace
} // namespace kestrova
