// How the program as a person starts it begins and ends in its surroundings: asked to end by the
// system, with its settings file taken away meanwhile, and started without a runtime folder, with
// a temporary folder that is none or takes nothing, or beside other programs that lock the runtime
// folder.

#include "core/onboarding/OnboardingStep.hpp"
#include "platform/defaults/FileUserDefaults.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "support/core/support/PropertyListPrinting.hpp"
#include "support/platform/TemporaryFolder.hpp"
#include "ui/desktop/ProgramCopy.hpp"

#include <QTest>
#include <csignal>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace kestrova::uitest {
namespace {

/// Where a copy started in `home` registers, and where it listens for a second start.
std::filesystem::path registrationOf(const std::filesystem::path& home, const ProgramCopy& copy) {
    return home / "runtime/Kestrova/running" / (std::to_string(copy.process.processId()) + ".json");
}

/// Waits until the copy in `home` is registered and listens, and, when `launch` says so, through
/// its launch, which the session line shows; false when it took too long.
bool started(const std::filesystem::path& home, const ProgramCopy& copy, bool launch = true) {
    return QTest::qWaitFor(
        [&] {
            return std::filesystem::exists(registrationOf(home, copy)) &&
                   std::filesystem::exists(ProgramCopy::secondStartSocket(home, copy.process.processId())) &&
                   (!launch || std::filesystem::exists(ProgramCopy::commandLog(home)));
        },
        60'000);
}

/// Expects the copy to end as its Quit ends it: at once, with status 0, its registration and
/// socket removed.
void expectEndedAsQuitEndsIt(const std::filesystem::path& home, ProgramCopy& copy) {
    const std::filesystem::path registration = registrationOf(home, copy);
    const std::filesystem::path socket = ProgramCopy::secondStartSocket(home, copy.process.processId());
    ASSERT_TRUE(copy.process.waitForFinished(60'000)) << "the copy ran on";
    EXPECT_EQ(copy.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(copy.process.exitCode(), 0) << copy.process.readAllStandardError().toStdString();
    EXPECT_FALSE(std::filesystem::exists(registration));
    EXPECT_FALSE(std::filesystem::exists(socket));
}

TEST(ProgramEnds, ASignalToEndPolitelyEndsItAsQuitDoesClosingNoWindowAsAPersonWould) {
    for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(number);
        TemporaryFolder home;
        // A first start: the Welcome window is open once launch is through.
        ProgramCopy copy(home.path());
        ASSERT_TRUE(copy.process.waitForStarted());
        ASSERT_TRUE(started(home.path(), copy));

        ::kill(static_cast<pid_t>(copy.process.processId()), number);
        expectEndedAsQuitEndsIt(home.path(), copy);
        // Its window was not closed by the person, so the next start greets them again.
        platform::FileUserDefaults settings(ProgramCopy::settingsFolder(home.path()), ProgramCopy::domain,
                                            std::make_shared<platform::CapturingSystemLog>());
        EXPECT_EQ(OnboardingSteps::fromStored(settings.value(std::string(OnboardingSteps::defaultsKey))),
                  std::set<OnboardingStep>{});
    }
}

TEST(ProgramEnds, ASignalWhileAnAlertShowsDuringLaunchEndsIt) {
    TemporaryFolder home;
    // Run from a bundle outside the build, launch asks in an alert whether to move it into the
    // Applications folder, and goes no further until it is answered.
    const std::filesystem::path bundle = home.path() / "Downloads/Kestrova.app";
    const std::filesystem::path built = ProgramCopy::bundledProgram().toStdString();
    std::filesystem::create_directories(bundle);
    std::filesystem::copy_file(built.parent_path() / "Info.plist", bundle / "Info.plist");
    std::error_code linking;
    std::filesystem::create_hard_link(built, bundle / "kestrova", linking);
    if (linking) {
        std::filesystem::copy_file(built, bundle / "kestrova");
    }
    QProcessEnvironment environment = ProgramCopy::environment(home.path());
    environment.insert("HOME", QString::fromStdString(home.path().string()));
    ProgramCopy copy(environment, {},
                     {.program = QString::fromStdString((bundle / "kestrova").string()), .inChild = {}});
    ASSERT_TRUE(copy.process.waitForStarted());
    ASSERT_TRUE(started(home.path(), copy, false)) << copy.process.readAllStandardError().toStdString();

    ::kill(static_cast<pid_t>(copy.process.processId()), SIGTERM);
    expectEndedAsQuitEndsIt(home.path(), copy);
}

TEST(ProgramEnds, ASignalItWasStartedIgnoringStaysIgnored) {
    TemporaryFolder home;
    // As `nohup` starts it.
    ProgramCopy copy(ProgramCopy::environment(home.path()), {},
                     {.program = {}, .inChild = [] { ::signal(SIGHUP, SIG_IGN); }});
    ASSERT_TRUE(copy.process.waitForStarted());
    ASSERT_TRUE(started(home.path(), copy));

    ::kill(static_cast<pid_t>(copy.process.processId()), SIGHUP);
    // A second start is heard only by a copy that runs on.
    ProgramCopy second(home.path());
    ASSERT_TRUE(second.process.waitForFinished(60'000));
    EXPECT_EQ(second.process.exitCode(), 0) << second.process.readAllStandardError().toStdString();
    EXPECT_EQ(copy.process.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(copy.process.processId()), SIGTERM);
    expectEndedAsQuitEndsIt(home.path(), copy);
}

TEST(ProgramEnds, ASettingsFileRemovedWhileItRunsIsWrittenBackWhenItIsAskedToEnd) {
    TemporaryFolder home;
    const auto log = std::make_shared<platform::CapturingSystemLog>();
    const std::filesystem::path folder = ProgramCopy::settingsFolder(home.path());
    ASSERT_TRUE(platform::FileUserDefaults(folder, ProgramCopy::domain, log)
                    .setValue("KestrovaKeymap", PropertyList("superhuman")));
    ProgramCopy copy(home.path());
    ASSERT_TRUE(copy.process.waitForStarted());
    ASSERT_TRUE(started(home.path(), copy));

    std::filesystem::remove(folder / (std::string(ProgramCopy::domain) + ".plist"));
    ::kill(static_cast<pid_t>(copy.process.processId()), SIGTERM);
    expectEndedAsQuitEndsIt(home.path(), copy);

    EXPECT_EQ(platform::FileUserDefaults(folder, ProgramCopy::domain, log).value("KestrovaKeymap"),
              PropertyList("superhuman"));
}

TEST(ProgramEnds, WithoutARuntimeFolderItMakesAPrivateOneAndSaysWhereOnce) {
    TemporaryFolder home;
    std::filesystem::create_directory(home.path() / "tmp");
    QProcessEnvironment environment = ProgramCopy::environment(home.path());
    environment.remove("XDG_RUNTIME_DIR");
    environment.insert("TMPDIR", QString::fromStdString((home.path() / "tmp").string()));
    ProgramCopy copy(environment, {"--keys", "j"});
    ASSERT_TRUE(copy.process.waitForFinished(60'000));
    const std::string errors = copy.process.readAllStandardError().toStdString();
    EXPECT_EQ(copy.process.exitCode(), 0) << errors;

    const std::filesystem::path folder =
        home.path() / "tmp" / fmt::format("kestrova-runtime-{}", ::geteuid());
    EXPECT_EQ(errors.find("QStandardPaths"), std::string::npos) << errors;
    const std::string note = "XDG_RUNTIME_DIR is not set; using " + folder.string();
    EXPECT_NE(errors.find(note), std::string::npos) << errors;
    EXPECT_EQ(errors.find(note), errors.rfind(note)) << errors;
    EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all);
    ProgramCopy::removeShortSocketFolders(folder);
}

/// Makes `folder` one that the copies a test starts through `withoutOverride` cannot make folders in.
void closeToWriting(const std::filesystem::path& folder) {
    std::filesystem::create_directory(folder);
    std::filesystem::permissions(folder,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
}

/// Run in a copy before it starts: it works in `folder`, and a copy of the root user's loses the
/// power to write where the folder's mode forbids it, which others never had.
std::function<void()> withoutOverride(const std::filesystem::path& folder) {
    return [folder] {
        ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0);
        if (::chdir(folder.c_str()) != 0) {
            ::_exit(127);
        }
    };
}

TEST(ProgramEnds, AStartRunsWhereverItIsStartedAndWritesNothingBelowItsWorkingFolder) {
    const struct {
        std::string label;
        /// Sets the surroundings up; what it returns is held while the copy runs.
        std::function<platform::FileDescriptor(const std::filesystem::path& home, QProcessEnvironment&)> set;
        int status;
        /// What the copy says once; nothing when empty.
        std::function<std::string(const std::filesystem::path& home)> told;
    } cases[] = {
        {"TMPDIR names a folder that is gone",
         [](const std::filesystem::path& home, QProcessEnvironment& environment) {
             environment.insert("TMPDIR", QString::fromStdString((home / "gone").string()));
             return platform::FileDescriptor();
         },
         0,
         [](const std::filesystem::path& home) {
             return fmt::format("kestrova: TMPDIR \"{}\" is not a folder; using /tmp\n",
                                (home / "gone").string());
         }},
        {"TMPDIR is empty",
         [](const std::filesystem::path&, QProcessEnvironment& environment) {
             environment.insert("TMPDIR", "");
             return platform::FileDescriptor();
         },
         0,
         [](const std::filesystem::path&) {
             return std::string("kestrova: TMPDIR \"\" is not an absolute path; using /tmp\n");
         }},
        {"TMPDIR names a file",
         [](const std::filesystem::path& home, QProcessEnvironment& environment) {
             std::ofstream(home / "file") << "no folder";
             environment.insert("TMPDIR", QString::fromStdString((home / "file").string()));
             return platform::FileDescriptor();
         },
         0,
         [](const std::filesystem::path& home) {
             return fmt::format("kestrova: TMPDIR \"{}\" is not a folder; using /tmp\n",
                                (home / "file").string());
         }},
        // The simulated Mail's files go in the runtime folder instead.
        {"the temporary folder takes no folder",
         [](const std::filesystem::path& home, QProcessEnvironment& environment) {
             closeToWriting(home / "tmp");
             environment.insert("TMPDIR", QString::fromStdString((home / "tmp").string()));
             return platform::FileDescriptor();
         },
         0, [](const std::filesystem::path&) { return std::string(); }},
        {"neither the temporary folder nor a runtime folder takes one",
         [](const std::filesystem::path& home, QProcessEnvironment& environment) {
             closeToWriting(home / "tmp");
             environment.insert("TMPDIR", QString::fromStdString((home / "tmp").string()));
             environment.remove("XDG_RUNTIME_DIR");
             return platform::FileDescriptor();
         },
         1,
         [](const std::filesystem::path& home) {
             return fmt::format(
                 "kestrova: the simulated Mail cannot start: no folder for its files can be made "
                 "({}: {})\n",
                 (home / "tmp").string(), std::make_error_code(std::errc::permission_denied).message());
         }},
        // The desktop's runtime folder is every program's of the user's, Qt's fallback every Qt program's.
        {"another program locks the runtime folder",
         [](const std::filesystem::path& home, QProcessEnvironment&) {
             platform::FileDescriptor folder(
                 ::open((home / "runtime").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
             EXPECT_EQ(::flock(folder.get(), LOCK_EX | LOCK_NB), 0);
             return folder;
         },
         0, [](const std::filesystem::path&) { return std::string(); }},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        TemporaryFolder home;
        std::filesystem::create_directory(home.path() / "work");
        QProcessEnvironment environment = ProgramCopy::environment(home.path());
        const platform::FileDescriptor held = testCase.set(home.path(), environment);
        ProgramCopy copy(environment, {"--keys", "j"},
                         {.program = {}, .inChild = withoutOverride(home.path() / "work")});
        ASSERT_TRUE(copy.process.waitForFinished(120'000)) << "the copy ran on";
        const std::string out = copy.process.readAllStandardOutput().toStdString();
        const std::string errors = copy.process.readAllStandardError().toStdString();
        EXPECT_EQ(copy.process.exitStatus(), QProcess::NormalExit) << errors;
        EXPECT_EQ(copy.process.exitCode(), testCase.status) << errors;
        if (testCase.status == 0) {
            EXPECT_EQ(out.substr(0, 29), "j      next                  ") << out << errors;
        }
        if (const std::string told = testCase.told(home.path()); !told.empty()) {
            EXPECT_NE(errors.find(told), std::string::npos) << errors;
            EXPECT_EQ(errors.find(told), errors.rfind(told)) << "once: " << errors;
        }
        EXPECT_TRUE(std::filesystem::is_empty(home.path() / "work"));
    }
}

} // namespace
} // namespace kestrova::uitest
