// A start without a display says so and exits with 1 instead of aborting in Qt; a display that
// answers alone is the one Qt starts on.

#include "ui/desktop/DisplayChoice.hpp"

#include "support/platform/TemporaryFolder.hpp"
#include "ui/desktop/ProgramCopy.hpp"

#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

TEST(DisplayChoice, StartsQtOnlyWhereADisplayItNeedsAnswers) {
    using Facts = DisplayChoice::Facts;
    const auto missing = [](std::string line) { return DisplayChoice{.missing = std::move(line)}; };
    static const struct {
        Facts facts;
        DisplayChoice expected;
    } cases[] = {
        {{.requested = "offscreen", .requestedBy = "QT_QPA_PLATFORM"}, {}},
        {{.requested = "wayland;offscreen", .requestedBy = "QT_QPA_PLATFORM"}, {}},
        // A list that names no platform is one Qt does not know, though every display answers.
        {{.requested = ";",
          .requestedBy = "QT_QPA_PLATFORM",
          .x = ":0",
          .xAnswers = true,
          .wayland = "wayland-1",
          .waylandAnswers = true},
         {}},
        {{.requested = "xcb", .requestedBy = "-platform", .x = ":0", .xAnswers = true}, {}},
        {{.requested = "wayland-egl", .requestedBy = "QT_QPA_PLATFORM", .waylandAnswers = true}, {}},
        {{.requested = "wayland;xcb", .requestedBy = "QT_QPA_PLATFORM", .x = ":0", .xAnswers = true}, {}},
        {{.requested = "wayland", .requestedBy = "QT_QPA_PLATFORM", .x = ":0", .xAnswers = true},
         missing("no display was found for QT_QPA_PLATFORM \"wayland\": WAYLAND_DISPLAY is not set")},
        {{.requested = "xcb:nograb", .requestedBy = "-platform", .x = ":9"},
         missing("no display was found for -platform \"xcb:nograb\": DISPLAY \":9\" names no X server that "
                 "answers")},
        {{.x = ":0", .xAnswers = true, .wayland = "wayland-1", .waylandAnswers = true}, {}},
        {{.x = ":0", .xAnswers = true, .wayland = "wayland-9"}, {.platform = "xcb"}},
        {{.x = ":9", .wayland = "wayland-1", .waylandAnswers = true}, {.platform = "wayland"}},
        // Only a display the session names is Qt's choice, not the socket Wayland falls back on.
        {{.waylandAnswers = true},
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

TEST(DisplayChoice, AStartWithoutADisplaySaysWhichVariablesItReadAndExitsWithOne) {
    static const struct {
        std::vector<std::pair<QString, QString>> variables;
        const char* expected;
    } cases[] = {
        {{}, "kestrova: no display was found: DISPLAY is not set, WAYLAND_DISPLAY is not set\n"},
        {{{"WAYLAND_DISPLAY", "wayland-none"}, {"DISPLAY", ":4093"}},
         "kestrova: no display was found: DISPLAY \":4093\" names no X server that answers, WAYLAND_DISPLAY "
         "\"wayland-none\" names no Wayland socket that answers\n"},
        {{{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", "wayland-none"}},
         "kestrova: no display was found for QT_QPA_PLATFORM \"wayland\": WAYLAND_DISPLAY \"wayland-none\" "
         "names "
         "no Wayland socket that answers\n"},
    };
    for (const auto& [variables, expected] : cases) {
        SCOPED_TRACE(expected);
        TemporaryFolder home;
        QProcessEnvironment environment = uitest::ProgramCopy::environment(home.path());
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"}) {
            environment.remove(name);
        }
        for (const auto& [name, value] : variables) {
            environment.insert(name, value);
        }
        uitest::ProgramCopy copy(environment, {});
        ASSERT_TRUE(copy.process.waitForFinished(60'000));
        EXPECT_EQ(copy.process.exitStatus(), QProcess::NormalExit) << "Qt aborted the start";
        EXPECT_EQ(copy.process.exitCode(), 1);
        EXPECT_EQ(copy.process.readAllStandardError().toStdString(), expected);
    }
}

} // namespace
} // namespace kestrova::ui
