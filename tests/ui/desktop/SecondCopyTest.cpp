/*
 * Checks that one copy of the program runs per runtime folder and that a later start hands its
 * request over to it and ends. The running copy is either a child process or a program built in
 * this process, which holds the lock itself. Tests make a private home and its runtime folder
 * first, wait until the running copy can be reached, and only then start another. Separate
 * processes are judged by what they leave outside: exit codes, error output, sockets,
 * registrations and settings files. Waits poll with a limit, since nothing signals when a copy is
 * ready.
 */
#include "support/platform/OtherProgram.hpp"
#include "support/platform/TemporaryFolder.hpp"
#include "ui/desktop/DesktopProgram.hpp"
#include "ui/desktop/DesktopWindows.hpp"
#include "ui/desktop/ListeningSocket.hpp"
#include "ui/desktop/ProgramCopy.hpp"
#include "ui/onboarding/WelcomeView.hpp"
#include "ui/ports/RegisteredApplications.hpp"
#include "ui/ports/RunningCopyLock.hpp"
#include "ui/settings/SettingsWindow.hpp"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace kestrova::ui {
namespace {

/// Whether a settings file in `folder` holds the Settings window's frame.
bool keepsWindowFrame(const std::filesystem::path& folder) {
    // Given an error code, the iterator becomes an end iterator when the folder does not exist
    // yet, so the answer is simply false and a caller can poll before the copy has written any
    // settings.
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
        QFile file(QString::fromStdString(entry.path().string()));
        if (entry.path().extension() == ".plist" && file.open(QIODevice::ReadOnly) &&
            file.readAll().contains("<key>KestrovaSettings</key>")) {
            return true;
        }
    }
    return false;
}

/// A private runtime folder, as the user's is.
void makeRuntimeFolder(const TemporaryFolder& home) {
    // Only one level is made, so the home must exist. The permissions replace whatever the umask
    // gave, leaving 0700: the owner has all rights, and group and others have none.
    std::filesystem::create_directory(home.path() / "runtime");
    std::filesystem::permissions(home.path() / "runtime", std::filesystem::perms::owner_all);
}

/// Where a copy started in `home` listens for a second start.
std::filesystem::path socketOf(const TemporaryFolder& home, const uitest::ProgramCopy& copy) {
    // The socket is named after the process id, so this is meaningful only once the copy has
    // started and has one.
    return uitest::ProgramCopy::secondStartSocket(home.path(), copy.process.processId());
}

/// Where a copy started in `home` registers once it listens.
std::filesystem::path registrationOf(const std::filesystem::path& home, const uitest::ProgramCopy& copy) {
    // The file name is the process id, so a copy with id 4711 registers in
    // runtime/Kestrova/running/4711.json.
    return home / "runtime/Kestrova/running" / (std::to_string(copy.process.processId()) + ".json");
}

// One path for the whole home, without a process id in it, so all copies started there compete for
// the same lock.
std::filesystem::path lockFile(const std::filesystem::path& home) {
    return home / "runtime/Kestrova/lock";
}

/// The lock that makes this process the running copy in `home`, as the program's start takes it.
std::shared_ptr<RunningCopyLock> runningCopyLock(const TemporaryFolder& home) {
    // Taking gives either the lock or an error code. After a refusal std::get throws, so no caller
    // goes on without the lock it believes it holds.
    auto taken = RunningCopyLock::take(lockFile(home.path()));
    EXPECT_TRUE(std::holds_alternative<RunningCopyLock>(taken));
    return std::make_shared<RunningCopyLock>(std::get<RunningCopyLock>(std::move(taken)));
}

/// Why a start in `home` could not take the lock now; nothing when it could.
std::error_code lockError(const std::filesystem::path& home) {
    // This is a real attempt to take the lock, not a look at the file. A lock it does get belongs
    // to the local variable and goes no further than this call.
    const auto taken = RunningCopyLock::take(lockFile(home));
    return std::holds_alternative<std::error_code>(taken) ? std::get<std::error_code>(taken)
                                                          : std::error_code();
}

/// A program in this process with folders in `home`, the running copy there.
DesktopProgram::Options runningCopyIn(const TemporaryFolder& home) {
    // The lock is taken while these options are built, so from then on another start in this home
    // finds it held. Callers make the runtime folder beforehand. Settings go to "settings" here,
    // not to the "config" folder where the child copies' window frame is looked for.
    return {.settingsFolder = home.path() / "settings",
            .logFolder = home.path() / "log",
            .runtimeFolder = home.path() / "runtime/Kestrova",
            .bundle = {.identifier = "org.tallowmere.Kestrova"},
            .lock = runningCopyLock(home)};
}

/// Expects `second` to end having handed over, and `first` to run on and show its Settings window.
void expectHandedOverToFirst(const std::filesystem::path& home, uitest::ProgramCopy& first,
                             uitest::ProgramCopy& second) {
    // qWaitFor keeps this process's event loop turning, which QProcess needs to notice the end. A
    // failed ASSERT leaves only this helper, and the calling test continues after it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.process.state() == QProcess::NotRunning; }, 60'000));
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0) << second.process.readAllStandardError().toStdString();
    // The window keeps its first place in the settings, the one sign another process can see.
    EXPECT_TRUE(QTest::qWaitFor([&] { return keepsWindowFrame(home / "config"); }, 30'000));
    // Checked last, so that a running copy which ended while showing its window is caught as well.
    EXPECT_EQ(first.process.state(), QProcess::Running) << first.process.readAllStandardError().toStdString();
}

TEST(SecondCopy, HandsOverToTheRunningCopyWhichShowsItsSettingsWindow) {
    TemporaryFolder home;
    makeRuntimeFolder(home);

    uitest::ProgramCopy first(home.path());
    ASSERT_TRUE(first.process.waitForStarted());
    // The socket is the sign that the copy can hear a second start. Having started as a process is
    // not enough, because the next start might come before it listens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(socketOf(home, first)); }, 60'000));

    uitest::ProgramCopy second(home.path());
    expectHandedOverToFirst(home.path(), first, second);
}

TEST(SecondCopy, AStartWithoutADisplayHandsOverAllTheSame) {
    TemporaryFolder home;
    makeRuntimeFolder(home);
    // A Unix socket that accepts connections at the system's level but on which nothing here ever
    // answers. A Wayland client pointed at it would wait for a reply instead of failing at once.
    const std::filesystem::path hung = home.path() / "hung-display";
    const uitest::ListeningSocket silent(hung);
    ASSERT_TRUE(silent.isListening());

    uitest::ProgramCopy first(home.path());
    ASSERT_TRUE(first.process.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(socketOf(home, first)); }, 60'000));

    // Each entry is one environment for the second start: no display variables at all, a platform
    // name that is just a semicolon, and a Wayland display that stays silent. The first copy is
    // shared by all three and must survive each of them.
    const std::vector<std::pair<QString, QString>> starts[] = {
        {},
        {{"QT_QPA_PLATFORM", ";"}},
        {{"QT_QPA_PLATFORM", "wayland"}, {"WAYLAND_DISPLAY", QString::fromStdString(hung.string())}},
    };
    for (const auto& variables : starts) {
        // The first case has no variables, and calling front() on an empty vector is undefined,
        // hence the check.
        SCOPED_TRACE(variables.empty() ? std::string() : variables.front().second.toStdString());
        QProcessEnvironment noDisplay = uitest::ProgramCopy::environment(home.path());
        // All three are removed before a case adds its own, so that a display from the base
        // environment cannot help the start. The first case then runs with none of them set.
        for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
            noDisplay.remove(name);
        }
        for (const auto& [name, value] : variables) {
            noDisplay.insert(name, value);
        }
        uitest::ProgramCopy second(noDisplay, {});
        expectHandedOverToFirst(home.path(), first, second);
    }
}

/// The program's Settings window; it must have shown.
SettingsWindow& settingsWindowOf(DesktopProgram& program) {
    // The cast gives null for another kind of controller, and the line below uses it unchecked, so
    // call this only once Settings has shown. The reference cast throws std::bad_cast if the view
    // is not a SettingsWindow.
    const auto controller =
        std::dynamic_pointer_cast<SettingsWindowController>(program.delegate().settingsWindow());
    return dynamic_cast<SettingsWindow&>(*controller->view());
}

/// The mailbox of the simulated Mail's viewer window; nothing while it has none.
std::optional<sim::MailboxPath> viewerMailbox(DesktopProgram& program) {
    // The first window whose content is a viewer decides, and windows with other content are
    // passed over.
    for (const sim::MailWindow& window : program.simulated().mail.model().state().windows) {
        if (const auto* viewer = std::get_if<sim::MailViewer>(&window.content)) {
            return viewer->shownMailbox;
        }
    }
    return std::nullopt;
}

TEST(SecondCopy, BringsBackTheWindowsOfTheRunningCopyThatWereMinimisedOrClosedWithSettingsInFront) {
    // Each case puts the running copy's windows into one state through `leave`. The expected
    // effect on Mail's list of windows is noted beside it, because minimising Settings leaves Mail
    // on screen while the other two cases take it away.
    static const struct {
        const char* name;
        std::function<void(DesktopProgram&)> leave;
        /// Whether Mail's window leaves the screen, so that Mail lists no window on it.
        bool mailGoes;
    } cases[] = {
        {"Settings minimised",
         [](DesktopProgram& program) {
             // Settings must be shown before it can be minimised, as settingsWindowOf relies on a
             // window that exists.
             program.delegate().settingsWindow()->show(std::nullopt);
             settingsWindowOf(program).showMinimized();
         },
         false},
        {"Mail's window minimised", [](DesktopProgram& program) { program.window().showMinimized(); }, true},
        {"Mail's window closed", [](DesktopProgram& program) { program.window().close(); }, true},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        TemporaryFolder home;
        makeRuntimeFolder(home);
        DesktopProgram first(runningCopyIn(home));
        ASSERT_TRUE(first.launch());
        first.window().show();
        // Past the Welcome window, which comes back above Mail's whenever that shows.
        ASSERT_TRUE(uitest::click(uitest::windowWith<WelcomeView>(), QStringLiteral("Continue")));
        // Remembered before the windows are disturbed, to prove later that Mail came back with the
        // same mailbox rather than in a fresh state.
        const std::optional<sim::MailboxPath> mailbox = viewerMailbox(first);
        ASSERT_TRUE(mailbox);
        entry.leave(first);
        // A list that cannot be had counts as empty, so a failure reads as no window on screen.
        const auto mailLists = [&first] {
            return !first.simulated().events.windowList(0, 0).value_or(PropertyList::Array{}).empty();
        };
        // Confirms that the case took effect before the second start. For "Settings minimised"
        // mailGoes is false and Mail must still list a window; for the other two the list must be
        // empty. Without this, the final check could pass though nothing had gone away.
        EXPECT_EQ(mailLists(), !entry.mailGoes) << "the tour card stands by Mail's windows on screen";

        uitest::ProgramCopy second(home.path());
        // The running copy lives in this process and can answer only while its event loop turns. A
        // blocking waitForFinished would keep it from hearing the second start.
        ASSERT_TRUE(QTest::qWaitFor([&] { return second.process.state() == QProcess::NotRunning; }, 60'000));
        EXPECT_EQ(second.process.exitCode(), 0) << second.process.readAllStandardError().toStdString();
        // Fetched only now because the two Mail cases do not show Settings themselves; there it is
        // the second start that should have brought it up.
        SettingsWindow& settings = settingsWindowOf(first);
        // All conditions must hold in the same poll: both windows visible and not minimised, and
        // Settings the active one, which is how being in front is measured. On failure the flags
        // are printed in the order visible, minimised for each window.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return settings.isVisible() && !settings.isMinimized() &&
                       QApplication::activeWindow() == &settings && first.window().isVisible() &&
                       !first.window().isMinimized();
            },
            30'000))
            << "Settings " << settings.isVisible() << settings.isMinimized() << ", Mail "
            << first.window().isVisible() << first.window().isMinimized();
        EXPECT_EQ(viewerMailbox(first), mailbox);
        EXPECT_TRUE(mailLists());
        settings.hide();
    }
}

TEST(SecondCopy, TwoCopiesStartedAtTheSameMomentLeaveOneRunningWhichHearsTheOther) {
    TemporaryFolder home;
    makeRuntimeFolder(home);

    uitest::ProgramCopy one(home.path());
    uitest::ProgramCopy other(home.path());
    // Which copy wins is left to chance, so the wait ends as soon as either is gone and the
    // branches below give the roles accordingly. Had both ended, the helper would fail, as it
    // expects the other still to run.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return one.process.state() == QProcess::NotRunning ||
                   other.process.state() == QProcess::NotRunning;
        },
        60'000));
    if (one.process.state() == QProcess::NotRunning) {
        expectHandedOverToFirst(home.path(), other, one);
    } else {
        expectHandedOverToFirst(home.path(), one, other);
    }
}

TEST(SecondCopy, AStartThatFindsTheLockHeldButNobodyListeningTriesAWhileAndSaysSo) {
    // A start that replaces a copy waits for that copy alone, not for a process that is none and
    // was given its id.
    const QStringList replacingThisProcess{"--replacing", QString::number(::getpid())};
    // The second round passes this test's own process id as the one to replace. This process holds
    // the lock but is no copy of the program, so both rounds must end in the same way.
    for (const QStringList& arguments : {QStringList(), replacingThisProcess}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        TemporaryFolder home;
        makeRuntimeFolder(home);
        // Held until the end of the round, so the lock cannot come free while the second start is
        // still trying. No DesktopProgram is built here, hence nobody listens.
        const std::shared_ptr<RunningCopyLock> held = runningCopyLock(home);

        uitest::ProgramCopy second(home.path(), arguments);
        // Blocking is fine here, as nothing in this process has to answer the start.
        ASSERT_TRUE(second.process.waitForFinished(60'000));
        const std::string errors = second.process.readAllStandardError().toStdString();
        EXPECT_EQ(second.process.exitCode(), 1) << errors;
        // The running copy may yet hear the request, so nothing says it was not handed over.
        EXPECT_NE(errors.find("did not answer in 5 seconds"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("nothing was handed over"), std::string::npos) << errors;
        EXPECT_EQ(errors.find("waiting for the copy it replaces"), std::string::npos) << errors;
    }
}

TEST(SecondCopy, ARunningCopyPutsItsLockRegistrationAndSocketsBackWhenItsRuntimeFolderGoes) {
    TemporaryFolder home;
    makeRuntimeFolder(home);
    uitest::ProgramCopy first(home.path());
    ASSERT_TRUE(first.process.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(socketOf(home, first)); }, 60'000));

    // The copy may make a folder again while it is being removed.
    std::error_code failure;
    // The comma runs the removal and then tests its error code, so the loop repeats until a pass
    // succeeds. A folder that is already gone counts as success with zero entries removed, which
    // ends the loop.
    while (std::filesystem::remove_all(home.path() / "runtime/Kestrova", failure), failure) {
    }
    // All three must be back at once before the next start. The socket alone would not show that
    // the lock and the registration had been restored too.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::filesystem::exists(socketOf(home, first)) &&
                   std::filesystem::exists(registrationOf(home.path(), first)) &&
                   std::filesystem::exists(lockFile(home.path()));
        },
        30'000));

    uitest::ProgramCopy second(home.path());
    expectHandedOverToFirst(home.path(), first, second);
}

TEST(SecondCopy, AStartRightAfterTheRuntimeFolderGoesHandsOverToTheRunningCopy) {
    TemporaryFolder home;
    makeRuntimeFolder(home);
    uitest::ProgramCopy first(home.path());
    ASSERT_TRUE(first.process.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(socketOf(home, first)); }, 60'000));

    // Before the running copy puts its lock and registration back, as a start does.
    std::error_code failure;
    while (std::filesystem::remove_all(home.path() / "runtime/Kestrova", failure), failure) {
    }
    // The removal took the lock file with it, yet an attempt from this process must still be
    // refused with "try again", whether or not the first copy has put its file back by now.
    EXPECT_EQ(lockError(home.path()), std::make_error_code(std::errc::resource_unavailable_try_again));

    uitest::ProgramCopy second(home.path());
    expectHandedOverToFirst(home.path(), first, second);
}

TEST(SecondCopy, AStartAfterTheWholeRuntimeFolderWasMadeAnewLeavesOneCopy) {
    TemporaryFolder home;
    makeRuntimeFolder(home);
    uitest::ProgramCopy first(home.path());
    ASSERT_TRUE(first.process.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(socketOf(home, first)); }, 60'000));

    // Before the running copy puts its locks back, as a start does.
    std::error_code failure;
    // This removes the runtime folder itself and not just Kestrova inside it, so nothing of the
    // first copy's is left there. It has to be made again with its private permissions before the
    // next start.
    while (std::filesystem::remove_all(home.path() / "runtime", failure), failure) {
    }
    makeRuntimeFolder(home);
    uitest::ProgramCopy second(home.path());
    ASSERT_TRUE(second.process.waitForStarted());
    // Either copy may be the one to give way, so the test asks only that one of them ends. A
    // timeout means that both kept running.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return first.process.state() == QProcess::NotRunning ||
                   second.process.state() == QProcess::NotRunning;
        },
        60'000))
        << "two copies run";
    // If the first copy still runs, `running` is the first and `ended` the second; otherwise it is
    // the other way round. Comparing addresses keeps the two references from naming the same copy.
    uitest::ProgramCopy& running = first.process.state() == QProcess::Running ? first : second;
    const uitest::ProgramCopy& ended = &running == &first ? second : first;
    EXPECT_EQ(ended.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ended.process.exitCode(), 0);

    // One copy being left is not enough: the survivor must also be reachable in the new folder,
    // which a third start shows.
    uitest::ProgramCopy third(home.path());
    expectHandedOverToFirst(home.path(), running, third);
}

TEST(SecondCopy, TwoStartsWhileTheLockFileCannotBeTakenLeaveOneRunning) {
    TemporaryFolder home;
    makeRuntimeFolder(home);
    // A folder stands where the lock file belongs, so no file can be opened for writing or created
    // at that path. Its parent folders are made along with it.
    std::filesystem::create_directories(lockFile(home.path()));

    uitest::ProgramCopy one(home.path());
    uitest::ProgramCopy other(home.path());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return one.process.state() == QProcess::NotRunning ||
                   other.process.state() == QProcess::NotRunning;
        },
        60'000));
    if (one.process.state() == QProcess::NotRunning) {
        expectHandedOverToFirst(home.path(), other, one);
    } else {
        expectHandedOverToFirst(home.path(), one, other);
    }
    // The winner must count as running for later starts too, although its path still cannot serve
    // as a lock file. The refusal has to be "try again", not the error that opening a folder would
    // give.
    EXPECT_EQ(lockError(home.path()), std::make_error_code(std::errc::resource_unavailable_try_again))
        << "a later start finds the copy that runs";
}

/// The folders in `temporary` where copies wrote the simulated Mail's bundle.
std::vector<std::filesystem::path> mailBundleFolders(const std::filesystem::path& temporary) {
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(temporary)) {
        // Only the length is compared: eight letters, a hyphen and six characters filled in at
        // random make 15. Any entry with a name that long counts, so the folder passed in should
        // be one where only copies write.
        if (entry.path().filename().string().size() == std::string_view("kestrova-XXXXXX").size()) {
            folders.push_back(entry.path());
        }
    }
    return folders;
}

TEST(SecondCopy, AStartRemovesWhatAKilledCopyLeftAndACleanEndLeavesNothing) {
    TemporaryFolder home;
    // Long enough that the sockets live in short folders in the temporary folder.
    const std::filesystem::path runtime = home.path() / std::string(60, 'r');
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    // A temporary folder of the test's own, where no other copy writes.
    std::filesystem::create_directory(home.path() / "tmp");
    QProcessEnvironment environment = uitest::ProgramCopy::environment(home.path());
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    environment.insert("TMPDIR", QString::fromStdString((home.path() / "tmp").string()));
    // Takes the place of the function of the same name, which works from the home alone and would
    // miss the runtime folder set above. The copy's process id names the socket within the folder
    // for the ".showSettings" name.
    const auto socketOf = [&](const uitest::ProgramCopy& copy) {
        return LocalNotificationCenter::socketFolder(
                   runtime / "Kestrova/notify", std::string(uitest::ProgramCopy::domain) + ".showSettings") /
               std::to_string(copy.process.processId());
    };

    // Kept outside the block, since the path is needed after the copy and its process id are gone.
    std::filesystem::path killedSocket;
    {
        uitest::ProgramCopy killed(environment, {});
        ASSERT_TRUE(killed.process.waitForStarted());
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(socketOf(killed)); }, 60'000));
        killedSocket = socketOf(killed);
        // kill sends SIGKILL, which a process cannot handle, so the copy has no chance to tidy up.
        // Waiting for its end makes sure that the next start meets the remains of a dead process.
        killed.process.kill();
        ASSERT_TRUE(killed.process.waitForFinished());
    }
    const std::vector<std::filesystem::path> killedBundle = mailBundleFolders(home.path() / "tmp");
    // These two checks prove that something was left behind. Without them, finding nothing after
    // the next start would say nothing about its tidying.
    ASSERT_EQ(killedBundle.size(), 1U);
    ASSERT_TRUE(std::filesystem::is_socket(killedSocket));

    {
        uitest::ProgramCopy next(environment, {});
        ASSERT_TRUE(next.process.waitForStarted());
        EXPECT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(socketOf(next)); }, 60'000))
            << next.process.readAllStandardError().toStdString();
        // Looked at while `next` still runs, so it is the start that must have removed the
        // remains, not the end of the copy.
        EXPECT_FALSE(std::filesystem::exists(killedBundle.front()));
        EXPECT_FALSE(std::filesystem::exists(killedSocket));
    }
    // By now `next` has gone out of scope. Every name a copy listens under has a folder of its
    // own, and none of these may remain.
    for (const std::string& name : StartingCopy::listenedNames({.identifier = uitest::ProgramCopy::domain})) {
        EXPECT_FALSE(
            std::filesystem::exists(LocalNotificationCenter::socketFolder(runtime / "Kestrova/notify", name)))
            << name;
    }
}

TEST(SecondCopy, ARuntimeFolderTooLongForASocketInItStillTakesSecondStarts) {
    TemporaryFolder home;
    // The sockets' paths there would pass the system's limit of 108 bytes.
    const std::filesystem::path runtime = home.path() / std::string(60, 'r');
    std::filesystem::create_directory(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    QProcessEnvironment environment = uitest::ProgramCopy::environment(home.path());
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    const std::filesystem::path registrations = runtime / "Kestrova/running";

    uitest::ProgramCopy first(environment, {});
    ASSERT_TRUE(first.process.waitForStarted());
    // Waits for the registration, which a copy writes once it listens, so the test need not know
    // where the sockets went.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::filesystem::exists(registrations /
                                           (std::to_string(first.process.processId()) + ".json"));
        },
        60'000));

    uitest::ProgramCopy second(environment, {});
    // The runtime folder was moved but the settings were not, so the helper still finds the window
    // frame under this home.
    expectHandedOverToFirst(home.path(), first, second);

    // The sockets' short folders are the test's to remove.
    first.process.terminate();
    // The copy must have ended before its folders are removed, or it could still be using them.
    // They lie outside `home`, whose removal would not reach them.
    first.process.waitForFinished(uitest::ProgramCopy::endPatience);
    for (const std::string& name : StartingCopy::listenedNames({.identifier = uitest::ProgramCopy::domain})) {
        std::filesystem::remove_all(LocalNotificationCenter::socketFolder(runtime / "Kestrova/notify", name));
    }
}

TEST(SecondCopy, HandsItsLinksToTheRunningCopyWhichOpensTheirMessage) {
    // A start may come as soon as the running copy registers, before its launch is through.
    for (const bool launchedBefore : {true, false}) {
        SCOPED_TRACE(launchedBefore ? "after launch" : "as soon as it registers");
        TemporaryFolder home;
        makeRuntimeFolder(home);
        // The running copy is this process, as the bundle's copy would be.
        DesktopProgram first(runningCopyIn(home));
        // Building the program is enough to register it, before launch is called. The second round
        // depends on this.
        ASSERT_TRUE(std::filesystem::exists(home.path() / "runtime/Kestrova/running" /
                                            (std::to_string(::getpid()) + ".json")));
        if (launchedBefore) {
            ASSERT_TRUE(first.launch());
        }
        // Reads the state afresh on each call. The state is kept in a local because the viewer is
        // reached through a pointer into it, and the selection is returned as a copy that outlives
        // it.
        const auto selection = [&first] {
            const sim::MailState state = first.simulated().mail.model().state();
            return std::get<sim::MailViewer>(state.window(sim::MailScenario::viewer)->content).selection;
        };
        // The message must not be selected already, or the wait at the end would succeed without
        // the link having done anything.
        ASSERT_NE(selection(), std::vector<std::string>{"<lunch@work.example>"});

        uitest::ProgramCopy second(home.path(), {"kestrova://message/lunch%40work.example"});
        ASSERT_TRUE(QTest::qWaitFor([&] { return second.process.state() == QProcess::NotRunning; }, 60'000));
        EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(second.process.exitCode(), 0) << second.process.readAllStandardError().toStdString();
        // In this round the second start has already ended with success, so the link was accepted
        // before the launch and must be kept until the launch can open it.
        if (!launchedBefore) {
            ASSERT_TRUE(first.launch());
        }
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return selection() == std::vector<std::string>{"<lunch@work.example>"}; }, 30'000));
    }
}

TEST(SecondCopy, HandsOverTheLinksThatFitAndTellsWhichWereLeftOut) {
    TemporaryFolder home;
    makeRuntimeFolder(home);
    DesktopProgram first(runningCopyIn(home));
    ASSERT_TRUE(first.launch());

    QStringList links;
    // Equal links count one by one: these 32 fill the request, and the link added after them is
    // the 33rd and the one left out. If duplicates were merged, it would still fit.
    for (int count = 0; count < 32; ++count) {
        links << "kestrova://message/lunch%40work.example";
    }
    links << "kestrova://message/thirty-three%40work.example";
    uitest::ProgramCopy second(home.path(), links);
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.process.state() == QProcess::NotRunning; }, 60'000));
    const std::string errors = second.process.readAllStandardError().toStdString();
    // Leaving a link out is reported but is no failure, since the rest were handed over.
    EXPECT_EQ(second.process.exitCode(), 0) << errors;
    EXPECT_NE(errors.find("1 link was not handed over"), std::string::npos) << errors;
    EXPECT_NE(errors.find("kestrova://message/thirty-three%40work.example"), std::string::npos) << errors;
    // Only the link left out may be named. Any of the 32 in the message would mean that the wrong
    // ones were reported.
    EXPECT_EQ(errors.find("kestrova://message/lunch"), std::string::npos) << errors;
}

TEST(SecondCopy, ACopyThatTakesADumpTakesNoSecondStart) {
    TemporaryFolder home;
    makeRuntimeFolder(home);
    // Untrusted, the dump waits for Accessibility for as long as it runs.
    const std::filesystem::path dump = home.path() / "dump.txt";
    uitest::ProgramCopy dumping(home.path(),
                                {"--untrusted", "--dump-ax", QString::fromStdString(dump.string())});
    // The file is opened anew on each poll. While it is missing or empty getline fails, which just
    // means to wait on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            std::ifstream status(dump.string() + ".status");
            std::string line;
            return std::getline(status, line) && line == "waiting for Accessibility permission";
        },
        60'000));

    // The session line shows that its launch went past the hand-over.
    uitest::ProgramCopy copy(home.path());
    // Also stops when the copy ends, so a wrong hand-over shows at once instead of after the full
    // minute. The next check tells the two outcomes apart.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return std::filesystem::exists(uitest::ProgramCopy::commandLog(home.path())) ||
                   copy.process.state() == QProcess::NotRunning;
        },
        60'000));
    EXPECT_EQ(copy.process.state(), QProcess::Running)
        << "it ended with " << copy.process.exitCode() << copy.process.readAllStandardError().toStdString();
    // The dumping copy is still alive here, so a missing registration and socket mean that it made
    // none, not that it cleaned them up.
    EXPECT_FALSE(std::filesystem::exists(registrationOf(home.path(), dumping)));
    EXPECT_FALSE(std::filesystem::exists(socketOf(home, dumping)));
}

TEST(SecondCopy, RegistrationsOfProcessesThatAreGoneOrOthersDoNotStopAStart) {
    TemporaryFolder home;
    makeRuntimeFolder(home);
    const std::string bundle = (QCoreApplication::applicationDirPath() + "/../Kestrova.app").toStdString();
    // Writes the file a copy with this id would have written. The process details are passed
    // separately from the id, so that they can belong to another process.
    const auto registration = [&](pid_t pid, std::optional<ApplicationRegistration::Process> process) {
        home.write(
            fmt::format("runtime/Kestrova/running/{}.json", pid),
            ApplicationRegistration::encode(
                {{static_cast<std::int32_t>(pid), "org.tallowmere.Kestrova", bundle, false}, process}));
    };
    // A copy killed long ago whose id another program has now, and one killed just now that its
    // parent has not reaped.
    registration(::getppid(), RegisteredApplications::processOf(static_cast<std::int32_t>(::getpid())));
    // Here the details do match the id, unlike those for the parent process above, so it is the
    // state of the process that must show that no copy runs. The id is known only inside the
    // callback, which is why the file is written there.
    const auto zombie = OtherProgram::unreaped([&](pid_t pid) {
        registration(pid, RegisteredApplications::processOf(static_cast<std::int32_t>(pid)));
    });
    ASSERT_TRUE(zombie);

    uitest::ProgramCopy copy(home.path());
    ASSERT_TRUE(copy.process.waitForStarted());
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::filesystem::exists(socketOf(home, copy)) ||
                   copy.process.state() == QProcess::NotRunning;
        },
        60'000));
    // The wait is also satisfied when the copy ends, so this check decides whether it came to
    // listen or gave way to a registration that stood for no running copy.
    EXPECT_TRUE(std::filesystem::exists(socketOf(home, copy)))
        << "the copy ran on; it ended with " << copy.process.exitCode()
        << copy.process.readAllStandardError().toStdString();
}

} // namespace
} // namespace kestrova::ui
