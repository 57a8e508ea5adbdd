#pragma once

// The desktop program in the test's own process, with its settings, Command Log and running
// copies in a folder of the test's own, and what the tests read of it: what the simulated Mail's
// window shows, the program's top-level windows and its pickers.

#include "app/settings/AppSnippetStore.hpp"
#include "support/platform/TemporaryFolder.hpp"
#include "ui/desktop/DesktopProgram.hpp"
#include "ui/panels/FieldLineEdit.hpp"
#include "ui/panels/KeyPanel.hpp"
#include "ui/simulatedmail/ShownMail.hpp"

#include <QAction>
#include <QApplication>
#include <QListView>
#include <QTest>
#include <QWindow>
#include <chrono>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::uitest {

struct DesktopProgramRig : ::testing::Test {
    TemporaryFolder home;
    ui::DesktopProgram program{{.settingsFolder = home.path() / "settings",
                                .logFolder = home.path() / "log",
                                .runtimeFolder = home.path() / "runtime"}};

    void SetUp() override { ASSERT_TRUE(program.launch()); }

    /// Shows the simulated Mail with the keyboard, as a person clicks into it (a first start's
    /// Welcome window has it), and waits until the engine listens and has checked Mail.
    void showAndWaitUntilReady() {
        program.window().show();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return program.engine().isTapInstalled() && program.engine().selfCheckReport(); },
            windowPatience));
        program.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&program.window()));
    }
    /// Adds a snippet named `name` with `body` to the program's library; answers its id.
    std::string addSnippet(const std::string& name, const std::string& body) {
        AppSnippetStore& store = *program.delegate().snippets();
        const std::string id = store.add().id;
        EXPECT_EQ(store.rename(id, name), std::nullopt);
        EXPECT_EQ(store.setBody(id, body), std::nullopt);
        return id;
    }
    /// The simulated Mail's selection, as its model holds it.
    std::vector<std::string> selection() {
        const sim::MailState state = program.simulated().mail.model().state();
        return std::get<sim::MailViewer>(state.window(sim::MailScenario::viewer)->content).selection;
    }
    sim::MailboxPath mailboxOf(const std::string& id) {
        const sim::MailState state = program.simulated().mail.model().state();
        return state.message(id)->mailbox;
    }
    /// What the simulated Mail's window shows now.
    ShownMail shownMail() { return ShownMail::of(program.window()); }
    /// What it shows once `expected` accepts it, or when the patience ran out.
    ShownMail waitForMail(const std::function<bool(const ShownMail&)>& expected) {
        return waitForShown(program.window(), expected);
    }
    /// Waits until the engine is through with the Command it runs: Mail can show a Command's
    /// result before the Command ends, and a key typed meanwhile would meet it still running.
    void waitUntilNoCommandRuns() {
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !program.engine().gate().hasPendingCommand(); }, windowPatience));
    }
    /// The text of the toast the feedback centre shows now.
    std::optional<std::string> toastShown() {
        const std::optional<FeedbackSlot::Content>& current = program.delegate().feedback()->slot().current;
        const auto* toast = current ? std::get_if<FeedbackSlot::ShowsToast>(&*current) : nullptr;
        return toast ? std::optional(toast->toast.text) : std::nullopt;
    }
    /// Types a key into the simulated Mail window, as the window system hands it to the window. The
    /// engine lets a key it hears more than a moment after it was pressed pass to Mail, so what was
    /// queued before is handled first and the key is handed over at once: a loaded machine must
    /// not turn a typed Command into a late key.
    void type(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QCoreApplication::sendPostedEvents();
        QTest::keyClick(program.window().windowHandle(), key, modifiers);
        QCoreApplication::sendPostedEvents();
    }
    /// One key of `typeApart`.
    struct Stroke {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers = {};
    };
    /// Types `strokes` as a person who does not wait does, `apart` from one to the next while the
    /// program runs on: each goes to the window that has the keyboard as it is pressed, as the
    /// window system hands it (see `windowWithTheKeyboard`).
    void typeApart(const std::vector<Stroke>& strokes, std::chrono::milliseconds apart) {
        for (const Stroke& stroke : strokes) {
            QTest::keyClick(windowWithTheKeyboard().windowHandle(), stroke.key, stroke.modifiers);
            QTest::qWait(static_cast<int>(apart.count()));
        }
    }
    /// A picker's panel or a window of Mail's that has the keyboard, else the simulated Mail's main
    /// window: the offscreen platform may leave the program's Welcome window active behind it.
    QWidget& windowWithTheKeyboard() {
        if (ui::KeyPanel* panel = shown<ui::KeyPanel>(); panel != nullptr && panel->isActiveWindow()) {
            return *panel;
        }
        for (const auto& [id, window] : program.window().otherWindows()) {
            if (window->isVisible() && window->isActiveWindow()) {
                return *window;
            }
        }
        return program.window();
    }
    /// The letters of `text` as strokes.
    static std::vector<Stroke> letters(std::string_view text) {
        std::vector<Stroke> strokes;
        for (const char letter : text) {
            strokes.push_back({static_cast<Qt::Key>(Qt::Key_A + (letter - 'a'))});
        }
        return strokes;
    }
    /// Waits for a picker's panel, types `text` into its field once Mail's content is in, and
    /// presses Return.
    void pickIn(const QString& text) {
        ASSERT_TRUE(QTest::qWaitFor([] { return shown<ui::KeyPanel>() != nullptr; }, windowPatience));
        ui::KeyPanel& panel = *shown<ui::KeyPanel>();
        auto* field = panel.findChild<ui::FieldLineEdit*>();
        ASSERT_NE(field, nullptr);
        // Mail's content is in once the list has rows.
        const auto* list = panel.findChild<QListView*>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([list] { return list->model()->rowCount() > 0; }, windowPatience));
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor([] { return shown<ui::KeyPanel>() == nullptr; }, windowPatience));
    }
    /// The Command Log's last Command line, once one names `command`.
    std::string logLineOf(std::string_view command) {
        const std::string named = fmt::format("\"command\":\"{}\"", command);
        std::string line;
        (void)QTest::qWaitFor(
            [&] {
                const std::string log = program.log().contents();
                const std::size_t found = log.rfind(named);
                if (found == std::string::npos) {
                    return false;
                }
                const std::size_t start = log.rfind('\n', found) + 1;
                line = log.substr(start, log.find('\n', start) - start);
                return true;
            },
            windowPatience);
        return line;
    }
    /// Chooses `title` in the simulated Mail's Simulation menu, as a person does; false when the
    /// menu has no such item.
    bool chooseInSimulationMenu(const QString& title) {
        for (QAction* action : program.window().findChildren<QAction*>()) {
            if (action->text() == title) {
                action->trigger();
                return true;
            }
        }
        return false;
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
