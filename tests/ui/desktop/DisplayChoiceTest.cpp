// A start without a display says so and exits with 1 instead of aborting in Qt; a display that
// answers alone is the one Qt starts on.

#include "ui/desktop/DisplayChoice.hpp"

#include "support/platform/TemporaryFolder.hpp"
#include "ui/desktop/ListeningSocket.hpp"
#include "ui/desktop/ProgramCopy.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::ui {
namespace {

// Each row hands `decide` the displays' replies as plain values, so no display has to be started.
// An empty expected choice leaves the platform to Qt: with X and Wayland both answering nothing is
// forced, but when X is silent and Wayland answers the result is "wayland".
TEST(DisplayChoice, StartsQtOnlyWhereADisplayItNeedsAnswers) {
    using Facts = DisplayChoice::Facts;
    using Reply = DisplayChoice::Reply;
    // A refusal sets the message and leaves `platform` at its default, so a row built with this
    // also expects that no platform was picked.
    const auto missing = [](std::string line) { return DisplayChoice{.missing = std::move(line)}; };
    // Rows that leave `.platforms` out pass no list of Qt's names, and a name such as "xcb" is
    // then judged by its display alone. With this list "xcbb" is refused as unknown even though
    // the X server answers.
    const std::vector<std::string> qts{"offscreen", "wayland", "xcb"};
    const struct {
        // Fields a row doesn't name keep their defaults. A display given without a reply counts as
        // one that doesn't answer, so `.x = ":9"` alone leads to "names no X server that answers",
        // while `Reply::silent` leads to the message about 5 seconds.
        Facts facts;
        // A long name from the session is cut in the message: 200 nines come back as 80, with an
        // ellipsis outside the quotes.
        DisplayChoice expected;
    } cases[] = {
        {{.requested = "offscreen", .requestedBy = "QT_QPA_PLATFORM"}, {}},
        {{.requested = "wayland;offscreen", .requestedBy = "QT_QPA_PLATFORM"}, {}},
        // Qt ends the process on a name it has no platform for, though every display answers.
        {{.requested = ";",
          .requestedBy = "QT_QPA_PLATFORM",
          .x = ":0",
          .xReply = Reply::answers,
          .wayland = "wayland-1",
          .waylandReply = Reply::answers},
         missing("no platform was found for QT_QPA_PLATFORM \";\": it names no platform")},
        {{.requested = "xcbb",
          .requestedBy = "-platform",
          .x = ":0",
          .xReply = Reply::answers,
          .platforms = qts},
         missing(
             "no platform was found for -platform \"xcbb\": Qt has no platform \"xcbb\" (it has offscreen, "
             "wayland, xcb)")},
        {{.requested = "xcb\n\x1b[2J", .requestedBy = "QT_QPA_PLATFORM", .platforms = qts},
         missing("no platform was found for QT_QPA_PLATFORM \"xcb\\n\\u{1b}[2J\": Qt has no platform "
                 "\"xcb\\n\\u{1b}[2J\" (it has offscreen, wayland, xcb)")},
        // A name Qt has, in any case, and one it lacks that a later name makes up for.
        {{.requested = "XCB",
          .requestedBy = "QT_QPA_PLATFORM",
          .x = ":0",
          .xReply = Reply::answers,
          .platforms = qts},
         {}},
        {{.requested = "vnc;offscreen", .requestedBy = "QT_QPA_PLATFORM", .platforms = qts}, {}},
        {{.requested = "vnc;wayland", .requestedBy = "QT_QPA_PLATFORM", .platforms = qts},
         missing(
             "no platform was found for QT_QPA_PLATFORM \"vnc;wayland\": Qt has no platform \"vnc\" (it has "
             "offscreen, wayland, xcb), WAYLAND_DISPLAY is not set")},
        // A server that takes the connection and never answers is no display either.
        {{.requested = "xcb", .requestedBy = "QT_QPA_PLATFORM", .x = ":0", .xReply = Reply::silent},
         missing(
             "no display was found for QT_QPA_PLATFORM \"xcb\": DISPLAY \":0\" names an X server that did "
             "not answer in 5 seconds")},
        {{.x = ":0", .xReply = Reply::silent, .wayland = "wayland-1", .waylandReply = Reply::answers},
         {.platform = "wayland"}},
        {{.x = ":0", .xReply = Reply::answers, .wayland = "wayland-1", .waylandReply = Reply::silent},
         {.platform = "xcb"}},
        {{.x = std::string(200, '9'), .wayland = "wayland-1", .waylandReply = Reply::silent},
         missing(
             "no display was found: DISPLAY \"" + std::string(80, '9') +
             "\"… names no X server that answers, WAYLAND_DISPLAY \"wayland-1\" names a Wayland socket that "
             "did not answer in 5 seconds")},
        {{.requested = "xcb", .requestedBy = "-platform", .x = ":0", .xReply = Reply::answers}, {}},
        {{.requested = "wayland-egl", .requestedBy = "QT_QPA_PLATFORM", .waylandReply = Reply::answers}, {}},
        {{.requested = "wayland;xcb", .requestedBy = "QT_QPA_PLATFORM", .x = ":0", .xReply = Reply::answers},
         {}},
        {{.requested = "wayland", .requestedBy = "QT_QPA_PLATFORM", .x = ":0", .xReply = Reply::answers},
         missing("no display was found for QT_QPA_PLATFORM \"wayland\": WAYLAND_DISPLAY is not set")},
        {{.requested = "xcb:nograb", .requestedBy = "-platform", .x = ":9"},
         missing("no display was found for -platform \"xcb:nograb\": DISPLAY \":9\" names no X server that "
                 "answers")},
        {{.x = ":0", .xReply = Reply::answers, .wayland = "wayland-1", .waylandReply = Reply::answers}, {}},
        {{.x = ":0", .xReply = Reply::answers, .wayland = "wayland-9"}, {.platform = "xcb"}},
        {{.x = ":9", .wayland = "wayland-1", .waylandReply = Reply::answers}, {.platform = "wayland"}},
        // Only a display the session names is Qt's choice, not the socket Wayland falls back on.
        {{.waylandReply = Reply::answers},
         missing("no display was found: DISPLAY is not set, WAYLAND_DISPLAY is not set")},
        {{.x = ":9", .wayland = "wayland-9"},
         missing("no display was found: DISPLAY \":9\" names no X server that answers, WAYLAND_DISPLAY "
                 "\"wayland-9\" names no Wayland socket that answers")},
    };
    for (const auto& [facts, expected] : cases) {
        SCOPED_TRACE(facts.requested.value_or("(none)") + " " + facts.x.value_or("") + " " +
                     facts.wayland.value_or(""));
        const DisplayChoice chosen = DisplayChoice::decide(facts);
        EXPECT_EQ(chosen.platform, expected.platform);
        EXPECT_EQ(chosen.missing, expected.missing);
    }
}

/// Sets an environment variable, or removes it, until it goes.
class ScopedVariable {
public:
    // The old value is copied into a string before `set` runs, because `getenv` hands back a
    // pointer into the environment that a later `setenv` or `unsetenv` may invalidate. A variable
    // that wasn't set leaves `before_` empty.
    ScopedVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* held = std::getenv(name)) {
            before_ = held;
        }
        set(value);
    }
    // Puts back what was there: a variable that was unset is removed again, and one that was set
    // but empty becomes empty, not unset.
    ~ScopedVariable() { set(before_); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    // Nothing and an empty string differ here: `std::nullopt` removes the variable, while ""
    // leaves it set with no text, which the test of an empty platform name depends on.
    void set(const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name_, value->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

    // The pointer is kept, not the characters, so the name must outlive this object; the tests
    // pass string literals.
    const char* name_;
    std::optional<std::string> before_;
};

// `QT_QPA_PLATFORM` is set but empty and asks for nothing, so the choice falls to the displays:
// `DISPLAY` is unset, the compositor's socket answers, and "wayland" is picked.
TEST(DisplayChoice, AnEmptyPlatformNameLeavesQtItsOwnChoiceAmongTheDisplaysThatAnswer) {
    const TemporaryFolder sockets;
    const std::filesystem::path compositor = sockets.path() / "compositor";
    uitest::ListeningSocket answering(compositor);
    ASSERT_TRUE(answering.isListening());
    // The answer is arranged before `ofProcess` is called, since that call returns with its
    // verdict and nothing after it could still supply one.
    answering.answerFirst();
    const ScopedVariable platform("QT_QPA_PLATFORM", "");
    const ScopedVariable x("DISPLAY", std::nullopt);
    const ScopedVariable wayland("WAYLAND_DISPLAY", compositor.string());

    const CheckedDisplay checked = DisplayChoice::ofProcess({}, std::nullopt);
    EXPECT_EQ(checked.choice.missing, std::nullopt);
    EXPECT_EQ(checked.choice.platform, "wayland");
}

TEST(DisplayChoice, QtsPlatformOptionIsReadWithOneDashOrTwo) {
    // With the three variables removed the verdict rests on the arguments, whatever desktop runs
    // the tests.
    const ScopedVariable platform("QT_QPA_PLATFORM", std::nullopt);
    const ScopedVariable x("DISPLAY", std::nullopt);
    const ScopedVariable wayland("WAYLAND_DISPLAY", std::nullopt);
    const struct {
        // When the option is repeated the last one counts: "xcb" by itself is refused here because
        // `DISPLAY` is not set, yet followed by "offscreen" it gives no message.
        std::vector<std::string> arguments;
        std::optional<std::string> missing;
    } cases[] = {
        {{"--platform", "offscreen"}, std::nullopt},
        {{"-platform", "offscreen"}, std::nullopt},
        {{"--platform", "xcb", "--platform", "offscreen"}, std::nullopt},
        {{"--platform", "xcb"}, "no display was found for --platform \"xcb\": DISPLAY is not set"},
    };
    for (const auto& [arguments, missing] : cases) {
        SCOPED_TRACE(arguments.front() + " " + arguments.back());
        EXPECT_EQ(DisplayChoice::ofProcess(arguments, std::nullopt).choice.missing, missing);
    }
}

TEST(DisplayChoice, AnAnsweringWaylandDisplayIsNotHeldUpByAnXServerThatSaysNothing) {
    const TemporaryFolder sockets;
    const std::filesystem::path compositor = sockets.path() / "compositor";
    uitest::ListeningSocket answering(compositor);
    ASSERT_TRUE(answering.isListening());
    answering.answerFirst();
    // Unlike the compositor, this server is not told to answer, so `DISPLAY` names one that
    // listens and says nothing.
    const uitest::FakeXServer silent;
    ASSERT_TRUE(silent.socket->isListening());
    const ScopedVariable platform("QT_QPA_PLATFORM", std::nullopt);
    const ScopedVariable x("DISPLAY", silent.display());
    const ScopedVariable wayland("WAYLAND_DISPLAY", compositor.string());

    const CheckedDisplay checked = DisplayChoice::ofProcess({}, std::nullopt);
    EXPECT_EQ(checked.choice.missing, std::nullopt);
    EXPECT_EQ(checked.choice.platform, "wayland");
}

// Runs the built program as a process of its own, since a start that Qt aborts would take the test
// down with it.
TEST(DisplayChoice, AStartWithoutADisplaySaysWhichVariablesItReadAndExitsWithOne) {
    const TemporaryFolder sockets;
    const std::filesystem::path hung = sockets.path() / "hung";
    // It listens without `answerFirst`, so the row that names it ends in the message about 5
    // seconds and not in "names no Wayland socket that answers".
    const uitest::ListeningSocket silent(hung);
    ASSERT_TRUE(silent.isListening());
    const struct {
        std::vector<std::pair<QString, QString>> variables;
        std::string expected;
    } cases[] = {
        {{}, "kestrova: no display was found: DISPLAY is not set, WAYLAND_DISPLAY is not set\n"},
        {{{"WAYLAND_DISPLAY", "wayland-none"}, {"DISPLAY", ":4093"}},
         "kestrova: no display was found: DISPLAY \":4093\" names no X server that answers, WAYLAND_DISPLAY "
         "\"wayland-none\" names no Wayland socket that answers\n"},
        {{{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-none"}},
         "kestrova: no display was found for QT_QPA_PLATFORM \"wayland\": WAYLAND_DISPLAY \"wayland-none\" "
         "names "
         "no Wayland socket that answers\n"},
        {{{"QT_QPA_PLATFORM", ";"}},
         "kestrova: no platform was found for QT_QPA_PLATFORM \";\": it names no platform\n"},
        {{{"WAYLAND_DISPLAY", QString::fromStdString(hung.string())}},
         "kestrova: no display was found: DISPLAY is not set, WAYLAND_DISPLAY \"" + hung.string() +
             "\" names a Wayland socket that did not answer in 5 seconds\n"},
    };
    for (const auto& [variables, expected] : cases) {
        SCOPED_TRACE(expected);
        // Each row gets a fresh home, declared ahead of `copy` so that it is still there until the
        // process object is gone.
        TemporaryFolder home;
        QProcessEnvironment environment = uitest::ProgramCopy::environment(home.path());
        // Taken out before the row's own variables go in; the other way round would remove those
        // too. Without this the display of the session running the tests could reach the program,
        // and the first row expects both to be unset.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) {
            environment.remove(name);
        }
        for (const auto& [name, value] : variables) {
            environment.insert(name, value);
        }
        uitest::ProgramCopy copy(environment, {});
        ASSERT_TRUE(copy.process.waitForFinished(60'000));
        // Checked before the exit code, which means nothing after a crash.
        EXPECT_EQ(copy.process.exitStatus(), QProcess::NormalExit) << "Qt aborted the start";
        EXPECT_EQ(copy.process.exitCode(), 1);
        // The whole of standard error must match, so a further line from Qt would fail the row as
        // well.
        EXPECT_EQ(copy.process.readAllStandardError().toStdString(), expected);
    }
}

} // namespace
} // namespace kestrova::ui
