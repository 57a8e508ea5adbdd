#include "ui/desktop/DesktopProgramRig.hpp"
#include "ui/harness/Screenshots.hpp"

#include <QPlainTextEdit>
#include <memory>
#include <mutex>

namespace kestrova::uitest {
namespace {

using DesktopComposeWindow = DesktopProgramRig;

TEST_F(DesktopComposeWindow, ShowsWhatIsTypedClosesOnCommandWAndGivesTheKeyboardBackToTheList) {
    showAndWaitUntilReady();
    ui::SimulatedMailWindow& mail = program.window();
    mail.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.isActiveWindow(); }, windowPatience));
    const ShownMail start = shownMail();
    ASSERT_GE(start.rows.size(), 2u);

    type(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.otherWindows().size() == 1; }, windowPatience));
    const sim::MailWindowId id = mail.otherWindows().begin()->first;
    QWidget& compose = *mail.otherWindows().begin()->second;
    EXPECT_TRUE(QTest::qWaitFor([&] { return compose.isActiveWindow(); }, windowPatience))
        << "the new window has the keyboard";
    const auto reported = [&] {
        const sim::MailState state = program.simulated().mail.model().state();
        const sim::MailWindow* window = state.window(id);
        return window != nullptr ? window->frame : std::nullopt;
    };
    const QRect drawn = compose.frameGeometry();
    EXPECT_EQ(reported(),
              (sim::MailFrame{static_cast<double>(drawn.x()), static_cast<double>(drawn.y()),
                              static_cast<double>(drawn.width()), static_cast<double>(drawn.height())}))
        << "Mail reports the window where it is drawn";

    const auto* text = compose.findChild<QPlainTextEdit*>();
    QTest::keyClicks(&compose, "ada");
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return text->toPlainText().startsWith("From: Robin Hale <me@home.example>\nTo: ada\n"); },
        windowPatience))
        << text->toPlainText().toStdString();
    saveScreenshot(compose, "typed");

    QTest::keyClick(&compose, Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mail.otherWindows().empty(); }, windowPatience))
        << "Command-W closes the window";
    EXPECT_TRUE(QTest::qWaitFor([&] { return mail.isActiveWindow(); }, windowPatience))
        << "the window it came from has the keyboard again";

    waitUntilNoCommandRuns();
    type(Qt::Key_J);
    const ShownMail moved =
        waitForMail([&](const ShownMail& now) { return now.highlighted == std::vector{start.rows[1]}; });
    EXPECT_EQ(moved.highlighted, std::vector{start.rows[1]}) << ::testing::PrintToString(moved);
}

// r, then h and i as soon as Mail took the Reply press, into the main window before the reply's
// window shows: Mail hands the keys typed while it opens the reply to the reply.
TEST_F(DesktopComposeWindow, KeysTypedWhileAReplyOpensGoIntoIt) {
    showAndWaitUntilReady();
    type(Qt::Key_R);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return program.simulated().mail.model().state().focusMovesPending > 0; }, windowPatience));
    type(Qt::Key_H);
    type(Qt::Key_I);
    const auto replyBody = [this] {
        const sim::MailState state = program.simulated().mail.model().state();
        const auto* compose =
            state.windows.empty() ? nullptr : std::get_if<sim::MailCompose>(&state.windows.front().content);
        return compose != nullptr ? compose->body : std::string();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return replyBody() == "hi"; }, windowPatience)) << replyBody();
}

// A chord of Kestrova's typed with the letters while the window it is for still opens waits with
// them, and acts once the window has the keyboard: the window sends what was typed into it.
TEST_F(DesktopComposeWindow, ASendChordTypedWhileTheWindowOpensSendsWhatWasTypedBeforeIt) {
    // The fields of the compose window in front, as Mail last had them.
    struct Composed {
        std::mutex mutex;
        std::string to;
        std::string body;
    };
    const auto composed = std::make_shared<Composed>();
    sim::MailModel& model = program.simulated().mail.model();
    model.addListener([&model, composed] {
        const sim::MailState state = model.state();
        const auto* compose =
            state.windows.empty() ? nullptr : std::get_if<sim::MailCompose>(&state.windows.front().content);
        if (compose != nullptr) {
            const std::lock_guard lock(composed->mutex);
            composed->to = compose->toText;
            composed->body = compose->body;
        }
    });
    const auto typedInto = [composed](bool to) {
        const std::lock_guard lock(composed->mutex);
        return to ? composed->to : composed->body;
    };
    static const struct {
        const char* name;
        Qt::Key opens;
        Qt::KeyboardModifiers chord;
        std::string_view command;
        /// A reply is typed into its body, a new message into its To: field.
        bool reply;
    } cases[] = {
        {"r, then Send & Archive", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, "sendAndArchive",
         true},
        {"c, then Send", Qt::Key_C, Qt::ControlModifier, "send", false},
    };
    showAndWaitUntilReady();
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        waitUntilNoCommandRuns();
        const std::string original = selection().at(0);
        type(testCase.opens);
        // Mail's move can be over between two looks on a busy machine: a window already open counts.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return model.state().focusMovesPending > 0 || !program.window().otherWindows().empty(); },
            windowPatience));
        type(Qt::Key_H);
        type(Qt::Key_I);
        type(Qt::Key_Return, testCase.chord);
        EXPECT_NE(logLineOf(testCase.command).find("\"result\":\"succeeded\""), std::string::npos);
        ASSERT_TRUE(QTest::qWaitFor([&] { return program.window().otherWindows().empty(); }, windowPatience))
            << "the window was sent";
        EXPECT_EQ(typedInto(!testCase.reply), "hi");
        if (testCase.reply) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return mailboxOf(original) != sim::MailScenario::inbox(); },
                                        windowPatience))
                << "the message answered is archived";
        }
    }
}

// j typed on right after the Send chord: it waits while the sent window gives the keyboard back,
// and moves down the list that gets it.
TEST_F(DesktopComposeWindow, AKeyTypedRightAfterSendRunsInTheListThatGetsTheKeyboardBack) {
    showAndWaitUntilReady();
    const ShownMail start = shownMail();
    ASSERT_GE(start.rows.size(), 2u);
    type(Qt::Key_C);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const auto& others = program.window().otherWindows();
            return !others.empty() && others.begin()->second->isActiveWindow();
        },
        windowPatience));
    waitUntilNoCommandRuns();
    std::vector<Stroke> strokes = letters("hi");
    strokes.push_back({Qt::Key_Return, Qt::ControlModifier});
    strokes.push_back({Qt::Key_J});
    typeApart(strokes, std::chrono::milliseconds(30));
    EXPECT_NE(logLineOf("send").find("\"result\":\"succeeded\""), std::string::npos);
    EXPECT_NE(logLineOf("next").find("\"result\":\"succeeded\""), std::string::npos);
    const ShownMail moved =
        waitForMail([&](const ShownMail& now) { return now.highlighted == std::vector{start.rows[1]}; });
    EXPECT_EQ(moved.highlighted, std::vector{start.rows[1]}) << ::testing::PrintToString(moved);
}

} // namespace
} // namespace kestrova::uitest
