#include "ui/desktop/KeyTour.hpp"

#include "engine/mail/ComposeTies.hpp"
#include "ui/desktop/DesktopProgramRig.hpp"

#include <QTest>
#include <gtest/gtest.h>
#include <sstream>

namespace kestrova::ui {
namespace {

std::vector<std::string> labels(const std::vector<TourKey>& keys) {
    std::vector<std::string> shown;
    for (const TourKey& key : keys) {
        shown.push_back(key.label);
    }
    return shown;
}

TEST(TourKeys, ReadsWordsOfKeysWithCommandAndNamedKeys) {
    const auto keys = TourKeys::parse(TourKeys::defaultTour);
    ASSERT_TRUE(keys);
    EXPECT_EQ(labels(*keys), (std::vector<std::string>{"j", "j", "e", "g", "i", "u", "⌘z"}));
    EXPECT_EQ(keys->back(), (TourKey{"⌘z", Qt::Key_Z, Qt::ControlModifier}));

    static const struct {
        std::string_view text;
        std::optional<std::vector<TourKey>> keys;
    } cases[] = {
        {"  k\tJ ", std::vector<TourKey>{{"k", Qt::Key_K, {}}, {"J", Qt::Key_J, Qt::ShiftModifier}}},
        {"cmd+k esc",
         std::vector<TourKey>{{"⌘k", Qt::Key_K, Qt::ControlModifier}, {"esc", Qt::Key_Escape, {}}}},
        {"*a", std::vector<TourKey>{{"*", Qt::Key_Asterisk, {}}, {"a", Qt::Key_A, {}}}},
        {"⌘", std::nullopt},
        {"é", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text);
        EXPECT_EQ(TourKeys::parse(testCase.text), testCase.keys);
    }
}

using DesktopProgramTest = uitest::DesktopProgramRig;

TEST_F(DesktopProgramTest, KeysTypedIntoTheWindowRunCommandsInTheSimulatedMail) {
    showAndWaitUntilReady();
    ASSERT_EQ(selection(), std::vector<std::string>{"<plan-3@home.example>"});

    QTest::keyClick(&program.window(), Qt::Key_J);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return selection() == std::vector<std::string>{"<news@club.example>"}; }, 10'000));
    QTest::keyClick(&program.window(), Qt::Key_E);
    ASSERT_TRUE(QTest::qWaitFor([this] { return toastShown() == "Archived"; }, 10'000));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return mailboxOf("<news@club.example>") == sim::MailboxPath{"Home", "Archive"};
        },
        10'000));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return program.log().contents().find("\"archive\"") != std::string::npos; }, 10'000));
    EXPECT_NE(selection(), std::vector<std::string>{"<news@club.example>"});
    const std::string log = program.log().contents();
    EXPECT_LT(log.find("\"command\":\"next\""), log.find("\"command\":\"archive\""));
}

TEST_F(DesktopProgramTest, SendAndArchiveTypedInAReplySendsItAndArchivesTheOriginal) {
    showAndWaitUntilReady();
    type(Qt::Key_R);
    // Until the reply is tied to its original the chord only sends: Mail titles a new reply a
    // moment after it opens, and the simulation shows that title a moment after its model.
    const auto replyTied = [this] {
        const sim::MailState state = program.simulated().mail.model().state();
        if (state.windows.empty() ||
            !std::holds_alternative<sim::MailCompose>(state.windows.front().content)) {
            return false;
        }
        const auto reply =
            program.simulated().mail.facade().node("w" + std::to_string(state.windows.front().id));
        return reply && program.engine().ties()->original(program.simulated().ax.element(*reply)).has_value();
    };
    ASSERT_TRUE(QTest::qWaitFor(replyTied, 10'000));
    type(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return program.log().contents().find("\"sendAndArchive\"") != std::string::npos; }, 20'000));
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            return mailboxOf("<plan-3@home.example>") == sim::MailboxPath{"Home", "Archive"};
        },
        10'000));
    const std::string log = program.log().contents();
    const std::size_t start = log.rfind('\n', log.find("\"sendAndArchive\"")) + 1;
    const std::string line = log.substr(start, log.find('\n', start) - start);
    EXPECT_NE(line.find("\"result\":\"succeeded\""), std::string::npos) << line;
    EXPECT_EQ(line.find("notArchived"), std::string::npos) << line;
}

TEST_F(DesktopProgramTest, TheTourPrintsEachKeyWithItsCommandAndLogLine) {
    std::ostringstream out;
    std::optional<int> status;
    KeyTour tour(program, *TourKeys::parse("j gi"), out, [&](int done) { status = done; });
    tour.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return status.has_value(); }, 90'000));
    EXPECT_EQ(status, 0);
    std::istringstream lines(out.str());
    std::vector<std::string> printed;
    for (std::string line; std::getline(lines, line);) {
        printed.push_back(line.substr(0, 30));
    }
    EXPECT_EQ(printed,
              (std::vector<std::string>{"j      next                   ", "g      (prefix: waits for the ",
                                        "i      goToInbox              "}));
}

} // namespace
} // namespace kestrova::ui
