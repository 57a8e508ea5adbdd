#pragma once

// The desktop program in the test's own process, with its settings, Command Log and running
// copies in a folder of the test's own, and what the tests read of it: the simulated Mail's
// selection and the program's top-level windows.

#include "support/TemporaryFolder.hpp"
#include "ui/desktop/DesktopProgram.hpp"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace kestrova::uitest {

struct DesktopProgramRig : testing::Test {
    TemporaryFolder home;
    ui::DesktopProgram program{{.settingsFolder = home.path() / "settings",
                                .logFolder = home.path() / "log",
                                .runtimeFolder = home.path() / "runtime"}};

    void SetUp() override { ASSERT_TRUE(program.launch()); }

    /// Shows the simulated Mail and waits until the engine listens and has checked Mail.
    void showAndWaitUntilReady() {
        program.window().show();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return program.engine().isTapInstalled() && program.engine().selfCheckReport(); },
            60'000));
    }
    std::vector<std::string> selection() {
        const sim::MailState state = program.simulated().mail.model().state();
        return std::get<sim::MailViewer>(state.window(sim::MailScenario::viewer)->content).selection;
    }
    sim::MailboxPath mailboxOf(const std::string& id) {
        const sim::MailState state = program.simulated().mail.model().state();
        return state.message(id)->mailbox;
    }
    /// The text of the toast the feedback centre shows now.
    std::optional<std::string> toastShown() {
        const std::optional<FeedbackSlot::Content>& current = program.delegate().feedback()->slot().current;
        const auto* toast = current ? std::get_if<FeedbackSlot::ShowsToast>(&*current) : nullptr;
        return toast ? std::optional(toast->toast.text) : std::nullopt;
    }
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(&program.window(), key, modifiers);
    }
    /// The program's one visible top-level window of type `Window`; nothing when none shows.
    template <typename Window> static Window* shown() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = dynamic_cast<Window*>(widget); window != nullptr && window->isVisible()) {
                return window;
            }
        }
        return nullptr;
    }
};

} // namespace kestrova::uitest
