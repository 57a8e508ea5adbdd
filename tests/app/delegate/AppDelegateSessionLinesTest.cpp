/*
 * Checks when the delegate writes a session line to the command log, and where a settings change
 * is passed on. Launch arms one such line; a command, a self-check, switching the log on or the
 * 20-second mark uses it up, whichever comes first. Later lines come from changed mail facts or
 * settings. Tests set up a rig, launch it, act, then compare log lines or journal entries.
 */
#include "app/delegate/AppDelegate.hpp"
#include "support/app/AppDelegateRig.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

using fixtures::AppDelegateRig;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Lines = std::vector<std::string>;

// Stores the value straight in the defaults, so it has to run before launch() for the delegate to
// start with its log off.
void logOffAtLaunch(AppDelegateRig& rig) {
    rig.defaults->setValue("KestrovaCommandLogEnabled", PropertyList(false));
}

TEST(AppDelegateSessionLines, TheFirstCommandWritesTheArmedLineBeforeItsOwn) {
    AppDelegateRig rig;
    rig.launch();
    rig.runFor(5.0);
    rig.carryOut(Command::archive);
    rig.carryOut(Command::next);
    rig.runFor(20.0);
    EXPECT_THAT(rig.logLines(), ElementsAre("session gmail mail 16.0", "command archive", "command next"));
}

TEST(AppDelegateSessionLines, WithNothingElseTheArmedLineComes20SecondsAfterLaunch) {
    AppDelegateRig rig;
    rig.launch();
    // Stops just short of 20 seconds; the next 0.2 brings the total to 20.1, which pins the moment
    // from both sides.
    rig.runFor(19.9);
    EXPECT_THAT(rig.logLines(), IsEmpty());
    EXPECT_TRUE(rig.delegate->sessionLinePending());
    rig.runFor(0.2);
    EXPECT_THAT(rig.logLines(), ElementsAre("session gmail mail 16.0"));
    EXPECT_FALSE(rig.delegate->sessionLinePending());
}

// A self-check is compared with the version and language last logged. A difference in either
// writes one line, and a value that has gone missing counts as a difference and is left out of the
// line. The rows build on each other, so their order matters: 16.1 writes because the row before
// logged 16.0.
TEST(AppDelegateSessionLines, LaterSelfChecksWriteALineOnlyWhenMailChanged) {
    static const struct {
        std::optional<std::string> version;
        std::optional<std::string> language;
        Lines written;
    } steps[] = {
        {"16.0", "en", {"session gmail en mail 16.0"}}, // the armed line, 2 s after launch
        {"16.0", "en", {}},
        {"16.0", "de", {"session gmail de mail 16.0"}},
        {"16.1", "de", {"session gmail de mail 16.1"}},
        {std::nullopt, "de", {"session gmail de"}},
        {std::nullopt, "de", {}},
        {std::nullopt, std::nullopt, {"session gmail"}},
        {std::nullopt, std::nullopt, {}},
    };
    AppDelegateRig rig;
    rig.launch();
    rig.runFor(2.0);
    std::size_t seen = 0;
    for (const auto& step : steps) {
        rig.facts->version = step.version;
        rig.selfCheck(step.language);
        const Lines lines = rig.logLines();
        // logLines() returns the whole log, so only the lines past those already seen belong to
        // this step.
        EXPECT_EQ(Lines(lines.begin() + static_cast<std::ptrdiff_t>(seen), lines.end()), step.written)
            << step.version.value_or("no version") << ", " << step.language.value_or("no language");
        seen = lines.size();
    }
    rig.runFor(20.0);
    EXPECT_EQ(rig.logLines().size(), seen) << "the armed line was written by the first self-check";
}

TEST(AppDelegateSessionLines, WithTheLogOffNothingIsWrittenUntilItIsSwitchedOn) {
    AppDelegateRig rig;
    logOffAtLaunch(rig);
    rig.launch();
    // Passing 20 seconds with the log off uses up the armed line without writing it, so the
    // self-checks below have no logged values to differ from.
    rig.runFor(21.0);
    rig.selfCheck("en");
    rig.carryOut(Command::archive);
    EXPECT_THAT(rig.logLines(), IsEmpty());
    EXPECT_FALSE(rig.delegate->sessionLinePending()) << "the armed line was consumed unwritten";
    EXPECT_FALSE(rig.delegate->loggedMail());

    rig.facts->version = "16.1";
    rig.selfCheck("de");
    EXPECT_THAT(rig.logLines(), IsEmpty()) << "nothing to compare with before a line was written";

    // Switching on writes a line with the latest facts, 16.1 and de, although they were gathered
    // while the log was off. The keymap changed while it is off writes nothing by itself and first
    // shows in the line of the second switch-on.
    rig.changeSettings([](KestrovaSettings& settings) { settings.commandLogEnabled = true; });
    rig.changeSettings([](KestrovaSettings& settings) { settings.commandLogEnabled = false; });
    rig.changeSettings([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
    rig.changeSettings([](KestrovaSettings& settings) { settings.commandLogEnabled = true; });
    EXPECT_THAT(rig.logLines(), ElementsAre("session gmail de mail 16.1", "session superhuman de mail 16.1"));
    EXPECT_EQ(rig.delegate->loggedMail(), (AppDelegate::LoggedMail{"16.1", "de"}));
}

// Each row makes one change and fixes the order of its effects: sync first, then the model, then
// the status menu or a new session entry if there is one. A changed keymap writes a line only when
// none is armed, because the armed line will carry it anyway.
TEST(AppDelegateSettingsChange, PassesEachChangeOnInOrder) {
    static const struct {
        const char* name;
        bool logOnAtLaunch;
        /// Seconds after launch: before 20 the armed line is still pending.
        double after;
        SettingsStore::Change change;
        Lines journal;
        Lines written;
    } cases[] = {
        {"only the keymap, nothing armed",
         true,
         21.0,
         [](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; },
         {"sync.settingsChanged", "model.keymap", "model.settings", "facts.sessionEntry"},
         {"session superhuman mail 16.0"}},
        {"only the keymap, a line armed",
         true,
         1.0,
         [](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; },
         {"sync.settingsChanged", "model.keymap", "model.settings"},
         {}},
        {"the log switched on",
         false,
         1.0,
         [](KestrovaSettings& settings) { settings.commandLogEnabled = true; },
         {"sync.settingsChanged", "model.settings", "facts.sessionEntry"},
         {"session gmail mail 16.0"}},
        {"another setting",
         true,
         21.0,
         [](KestrovaSettings& settings) { settings.inboxZeroMode = true; },
         {"sync.settingsChanged", "model.settings"},
         {}},
        {"the menu bar icon hidden",
         true,
         21.0,
         [](KestrovaSettings& settings) { settings.showsMenuBarIcon = false; },
         {"sync.settingsChanged", "model.settings", "statusMenu.hide"},
         {}},
        {"Kestrova switched off",
         true,
         21.0,
         [](KestrovaSettings& settings) { settings.isEnabled = false; },
         {"sync.settingsChanged", "model.settings", "statusMenu.looksDisabled"},
         {}},
    };
    for (const auto& test : cases) {
        AppDelegateRig rig;
        if (!test.logOnAtLaunch) {
            logOffAtLaunch(rig);
        }
        rig.launch();
        rig.runFor(test.after);
        // In the rows that wait 21 seconds with the log on, the armed line is already written, so
        // this is 1 and that line is skipped below.
        const std::size_t before = rig.logLines().size();
        rig.journal.take();

        rig.changeSettings(test.change);
        EXPECT_EQ(rig.journal.take(), test.journal) << test.name;
        const Lines lines = rig.logLines();
        EXPECT_EQ(Lines(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()), test.written)
            << test.name;
        const KestrovaSettings now = rig.delegate->settings()->current();
        EXPECT_EQ(rig.delegate->engine()->settings(), now) << test.name;
        EXPECT_EQ(rig.delegate->log()->isEnabled(), now.commandLogEnabled) << test.name;
    }
}

// The line takes its keymap when it is written, not when it is armed: launch had gmail, the line
// says superhuman.
TEST(AppDelegateSettingsChange, AKeymapChangedWhileALineIsArmedIsInTheArmedLine) {
    AppDelegateRig rig;
    rig.launch();
    rig.changeSettings([](KestrovaSettings& settings) { settings.keymap = BaseKeymap::superhuman; });
    rig.runFor(20.0);
    EXPECT_THAT(rig.logLines(), ElementsAre("session superhuman mail 16.0"));
}

TEST(AppDelegateSettingsChange, SwitchingTheLogOnDisarmsTheArmedLine) {
    AppDelegateRig rig;
    logOffAtLaunch(rig);
    rig.launch();
    // This writes the session line at once, so neither the 20-second mark nor the first command
    // may add another.
    rig.changeSettings([](KestrovaSettings& settings) { settings.commandLogEnabled = true; });
    rig.runFor(20.0);
    rig.carryOut(Command::archive);
    EXPECT_THAT(rig.logLines(), ElementsAre("session gmail mail 16.0", "command archive"));
}

} // namespace
} // namespace kestrova
