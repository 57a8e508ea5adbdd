#include "ui/desktop/DesktopProgramRig.hpp"
#include "ui/panels/FieldLineEdit.hpp"
#include "ui/panels/KeyPanel.hpp"

namespace kestrova::uitest {
namespace {

struct DesktopSnippets : DesktopProgramRig {
    /// The body of Mail's focused window when it is a compose window.
    std::optional<std::string> composedBody() {
        const sim::MailState state = program.simulated().mail.model().state();
        const auto* compose =
            state.windows.empty() ? nullptr : std::get_if<sim::MailCompose>(&state.windows.front().content);
        return compose ? std::optional(compose->body) : std::nullopt;
    }
};

TEST_F(DesktopSnippets, ASnippetWrittenAsThePaneDoesIsPickedInAComposeWindowAndBecomesRecent) {
    showAndWaitUntilReady();
    const std::string id = addSnippet("Thanks", "Thank you for writing.");
    AppSnippetStore& store = *program.delegate().snippets();

    type(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(QTest::qWaitFor([this] { return composedBody().has_value(); }, uitest::windowPatience));
    // The chord passes to Mail while Mail may still be moving focus into the new window.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            type(Qt::Key_Semicolon, Qt::ControlModifier);
            return QTest::qWaitFor([] { return shown<ui::KeyPanel>() != nullptr; }, 2000);
        },
        uitest::windowPatience));
    auto* field = shown<ui::KeyPanel>()->findChild<ui::FieldLineEdit*>();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "thanks");
    QTest::keyClick(field, Qt::Key_Return);

    ASSERT_TRUE(QTest::qWaitFor([this] { return composedBody() == "Thank you for writing."; },
                                uitest::windowPatience))
        << composedBody().value_or("(no compose window)");
    EXPECT_TRUE(QTest::qWaitFor([&] { return store.recentIDs() == std::vector<std::string>{id}; },
                                uitest::windowPatience));
}

// ⌘; typed with the letters while a reply still opens opens the picker over the reply once it has
// the keyboard, instead of reaching Mail.
TEST_F(DesktopSnippets, TheSnippetChordTypedWhileAReplyOpensOpensThePickerThere) {
    showAndWaitUntilReady();
    addSnippet("Thanks", "Thank you.");

    type(Qt::Key_R);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return program.simulated().mail.model().state().focusMovesPending > 0; }, windowPatience));
    type(Qt::Key_H);
    type(Qt::Key_I);
    type(Qt::Key_Semicolon, Qt::ControlModifier);
    // The simulated Mail applies typed letters on a queue of its own, which the snippet's insertion
    // does not wait behind as Mail's own would; a person picks after the letters show.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !program.simulated().keys.keysWaiting(); }, windowPatience));
    pickIn("thanks");
    EXPECT_TRUE(QTest::qWaitFor([this] { return composedBody() == "hiThank you."; }, windowPatience))
        << composedBody().value_or("(no compose window)");
}

// r, then ⌘; and the snippet's name typed on before the reply shows: the keys after the chord wait
// with it and reach the picker it opens, in order.
TEST_F(DesktopSnippets, TheSnippetsNameTypedOnAfterTheChordWhileAReplyOpensInsertsIt) {
    showAndWaitUntilReady();
    addSnippet("Sig", "Best, Robin");
    typeApart({{Qt::Key_R}}, std::chrono::milliseconds(50));
    std::vector<Stroke> strokes{{Qt::Key_Semicolon, Qt::ControlModifier}};
    for (const Stroke& letter : letters("sig")) {
        strokes.push_back(letter);
    }
    strokes.push_back({Qt::Key_Return});
    typeApart(strokes, std::chrono::milliseconds(35));
    EXPECT_TRUE(QTest::qWaitFor([this] { return composedBody() == "Best, Robin"; }, 5000))
        << composedBody().value_or("(no compose window)") << program.log().contents();
}

// ⌘; in a reply that has the keyboard, and the name typed on at once: the picker's field gets every
// letter, the first too.
TEST_F(DesktopSnippets, EveryLetterTypedRightAfterTheChordReachesThePickersField) {
    showAndWaitUntilReady();
    addSnippet("Sig", "Best, Robin");
    type(Qt::Key_R);
    ASSERT_TRUE(QTest::qWaitFor([this] { return composedBody().has_value(); }, windowPatience));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return !program.window().otherWindows().empty() &&
                   program.window().otherWindows().begin()->second->isActiveWindow();
        },
        windowPatience));
    waitUntilNoCommandRuns();
    std::vector<Stroke> strokes{{Qt::Key_Semicolon, Qt::ControlModifier}};
    for (const Stroke& letter : letters("sig")) {
        strokes.push_back(letter);
    }
    typeApart(strokes, std::chrono::milliseconds(30));
    ASSERT_TRUE(QTest::qWaitFor([] { return shown<ui::KeyPanel>() != nullptr; }, windowPatience));
    auto* field = shown<ui::KeyPanel>()->findChild<ui::FieldLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([field] { return field->text() == "sig"; }, windowPatience))
        << field->text().toStdString();
    EXPECT_EQ(composedBody(), "") << "no letter reached the reply";
}

} // namespace
} // namespace kestrova::uitest
