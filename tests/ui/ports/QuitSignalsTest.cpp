/*
 * Checks which signal handlers a QuitSignals object installs and restores over its life, and that
 * a signal raised before a quit action is set still leads to that action. Both tests change
 * handlers of the whole process, so each first saves them in a SavedHandlers.
 */
#include "ui/ports/QuitSignals.hpp"

#include <QTest>
#include <array>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

// Does nothing; only its address matters, as a handler that is neither SIG_DFL nor SIG_IGN.
void handledElsewhere(int) {}

using Handler = void (*)(int);

Handler handlerOf(int number) {
    struct sigaction action {};
    ::sigaction(number, nullptr, &action);
    return action.sa_handler;
}

/// Puts back, when it goes, what handled the quit signals when it came.
struct SavedHandlers {
    SavedHandlers() {
        for (std::size_t index = 0; index < numbers.size(); ++index) {
            ::sigaction(numbers[index], nullptr, &saved[index]);
        }
    }
    ~SavedHandlers() {
        for (std::size_t index = 0; index < numbers.size(); ++index) {
            ::sigaction(numbers[index], &saved[index], nullptr);
        }
    }
    // The index ties each signal to its entry in saved, so both arrays need the same length.
    static constexpr std::array<int, 3> numbers{SIGTERM, SIGINT, SIGHUP};
    std::array<struct sigaction, 3> saved{};
};

TEST(QuitSignals, LeavesASignalStartedIgnoredAloneAndPutsBackWhatHandledTheOthers) {
    // Declared first and so destroyed last, after QuitSignals has put back its own handlers.
    const SavedHandlers saved;
    ::signal(SIGTERM, handledElsewhere);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGHUP, SIG_IGN);
    {
        const QuitSignals quitSignals;
        EXPECT_NE(handlerOf(SIGTERM), handledElsewhere);
        EXPECT_NE(handlerOf(SIGINT), SIG_DFL);
        EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    }
    EXPECT_EQ(handlerOf(SIGTERM), handledElsewhere);
    EXPECT_EQ(handlerOf(SIGINT), SIG_DFL);
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
}

TEST(QuitSignals, ASignalThatCameBeforeThereWasAQuitEndsOnceThereIsOne) {
    const SavedHandlers saved;
    QuitSignals quitSignals;
    ::raise(SIGTERM);
    int quits = 0;
    quitSignals.quitWith([&quits] { ++quits; });
    // The action may run only once the event loop turns, hence the wait of up to ten seconds.
    EXPECT_TRUE(QTest::qWaitFor([&quits] { return quits == 1; }, 10'000));
}

} // namespace
} // namespace kestrova::ui
