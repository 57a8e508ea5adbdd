/*
 * Runs the report service and its source of facts against a scheduler that moves only when told
 * to, with crash files written to a real folder. A report test calls create(), lets the scheduler
 * run idle and then reads what the recording window was given, so gathering and showing are two
 * observable stages. The facts tests skip the service and question SystemDiagnosticsFacts
 * directly. They share one rig, which has to be launched before its engine, permission and log can
 * be handed on.
 */
#include "app/diagnostics/DiagnosticsReports.hpp"

#include "app/diagnostics/SystemDiagnosticsFacts.hpp"
#include "support/app/AppDelegateRig.hpp"
#include "support/app/RecordingDiagnosticsPorts.hpp"

#include <chrono>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/utsname.h>

namespace kestrova {
namespace {

using fixtures::AppDelegateRig;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

/// The report service over the delegate rig's engine (Mail not running), settings store,
/// permission and Command Log, with the real facts over the rig's files.
struct ReportsRig {
    // make() has to come first, because the delegate, and the engine, permission and log taken
    // from it below, come from that call.
    ReportsRig() {
        rig.make();
        facts = std::make_shared<SystemDiagnosticsFacts>(SystemDiagnosticsFacts::Ports{
            rig.process.bundle, rig.workspace, machineFiles, rig.system, rig.scheduler, crashFolder});
        // The last port is a shared_ptr with an empty owner: it points at the rig's scheduler
        // without keeping it alive or deleting it. The service must therefore not outlive the rig.
        reports = DiagnosticsReports::make(
            {rig.delegate->engine(),
             rig.delegate->permission(),
             rig.delegate->log(),
             facts,
             automation,
             rig.scheduler.mainQueue(),
             rig.scheduler.makeSerialQueue("worker", platform::QualityOfService::userInitiated),
             {std::shared_ptr<void>(), &rig.scheduler}},
            rig.delegate->settings(), window);
    }
    // Drops this reference to the service before any member is destroyed, while the scheduler
    // behind its unowned pointer is still there.
    ~ReportsRig() { reports.reset(); }

    // Declared first because crashFolder and window are initialised from it; being first, it is
    // also destroyed last.
    AppDelegateRig rig;
    /// The crash folder lies in the test's own folder, named by its whole path.
    platform::RootedFileSource machineFiles{"/"};
    std::filesystem::path crashFolder = rig.root.path() / "DiagnosticReports";
    std::shared_ptr<SystemDiagnosticsFacts> facts;
    std::shared_ptr<fixtures::RecordingAutomation> automation =
        std::make_shared<fixtures::RecordingAutomation>();
    std::shared_ptr<fixtures::RecordingPresenter> window =
        std::make_shared<fixtures::RecordingPresenter>(rig.scheduler.mainQueue());
    std::shared_ptr<DiagnosticsReports> reports;
};

TEST(DiagnosticsReports, TwoRequestsGiveOneReportShownOnTheMainThread) {
    ReportsRig test;
    // Forgets the calls made while the rig launched, so the loop below judges only what the report
    // caused.
    test.rig.fake.clearCallLog();
    test.reports->create();
    // This second request arrives while the first is still gathering and joins it: one report is
    // shown and automation is asked once.
    test.reports->create();
    EXPECT_TRUE(test.reports->isGathering());
    test.rig.scheduler.runUntilIdle();

    EXPECT_FALSE(test.reports->isGathering());
    ASSERT_EQ(test.window->shown.size(), 1U);
    EXPECT_THAT(test.window->onMainThread, ElementsAre(true));
    const DiagnosticsReport& report = test.window->shown[0];
    EXPECT_EQ(report.structureDump, "Not read: Mail is not running.");
    // An empty log passes too; what fails is a call aimed at any process id other than 0.
    for (const sim::FakeAXCall& call : test.rig.fake.callLog()) {
        EXPECT_EQ(call.pid, 0) << "no Accessibility walk without Mail";
    }
    EXPECT_EQ(report.accessibility, PermissionState::granted);
    EXPECT_EQ(report.automation, PermissionState::granted);
    EXPECT_EQ(report.kestrovaVersion, "1.0 (1)");
    EXPECT_EQ(report.mailLanguage, std::nullopt) << "no self-check, no language";
    EXPECT_EQ(report.selfCheck, std::nullopt);
    EXPECT_EQ(test.automation->asked, 1);

    test.reports->create();
    test.rig.scheduler.runUntilIdle();
    EXPECT_EQ(test.window->shown.size(), 2U) << "a new report starts once the last one is shown";
}

TEST(DiagnosticsReports, AReportGoneBeforeItsGatheringEndsShowsNothing) {
    ReportsRig test;
    test.reports->create();
    // The gathering is still queued when the rig lets go of the service, so running the scheduler
    // afterwards makes that work meet a service that has gone.
    test.reports.reset();
    test.rig.scheduler.runUntilIdle();
    EXPECT_TRUE(test.window->shown.empty());
}

// The folder must already exist, since opening a stream creates a file but no directories. Binary
// mode keeps the bytes exactly as given.
void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(SystemDiagnosticsFacts, LeavesOutCrashFilesThatAreNotReadableText) {
    ReportsRig test;
    std::filesystem::create_directories(test.crashFolder);
    writeFile(test.crashFolder / "Kestrova-2026-12-01-101010.ips", "{\"bug_type\":\"309\"}");
    // The byte 0xFF can't occur in UTF-8, so this file has the right name and ending and fails on
    // its contents alone.
    writeFile(test.crashFolder / "Kestrova-2026-12-02-101010.ips", "\xff\xfe not text");
    writeFile(test.crashFolder / "Mail-2026-12-02-101010.ips", "someone else's");
    // Opening a FIFO for reading normally blocks until a writer appears, so a reader that didn't
    // check the file's kind first could hang here.
    ASSERT_EQ(::mkfifo((test.crashFolder / "Kestrova-x.crash").c_str(), 0600), 0);
    // The link has a fitting name but leads to a device, not a regular file.
    std::filesystem::create_symlink("/dev/null", test.crashFolder / "Kestrova-y.crash");
    // Files just written carry real modification times, so the time passed on comes from the
    // system clock and not from the rig's scheduler.
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();

    const std::vector<DiagnosticsReport::CrashReport> reports = test.facts->crashReports(now);
    ASSERT_EQ(reports.size(), 1U);
    EXPECT_EQ(reports[0].name, "Kestrova-2026-12-01-101010.ips");
    EXPECT_EQ(reports[0].contents, "{\"bug_type\":\"309\"}");

    std::filesystem::remove_all(test.crashFolder);
    EXPECT_TRUE(test.facts->crashReports(now).empty()) << "no folder, no reports";
}

TEST(SystemDiagnosticsFacts, APartMissingFromTheBundleIsAQuestionMarkAndNoLogToken) {
    ReportsRig test;
    // Emptied before the second facts object is built, so that object sees the change however it
    // keeps the bundle.
    test.rig.process.bundle.build = "";
    const SystemDiagnosticsFacts facts({test.rig.process.bundle, test.rig.workspace, test.machineFiles,
                                        test.rig.system, test.rig.scheduler, test.crashFolder});
    EXPECT_EQ(facts.kestrovaVersion(), "1.0 (?)");
    EXPECT_EQ(facts.mailVersion(), std::nullopt) << "no Mail bundle to read";

    const CommandLogEntry entry = facts.sessionEntry(*test.rig.delegate->engine());
    // The same gap is handled in two ways: the version for display keeps its known half, "1.0
    // (?)", while the log entry leaves the version out altogether.
    EXPECT_EQ(entry.kestrova, std::nullopt);
    EXPECT_EQ(entry.mail, std::nullopt);
    EXPECT_EQ(entry.mailLanguage, std::nullopt);
    EXPECT_TRUE(entry.macOS);
    EXPECT_EQ(entry.keymap, BaseKeymap::gmail);
}

TEST(SystemDiagnosticsFacts, GivesThisMachinesKernelByItsWholeRelease) {
    ReportsRig test;
    const platform::LinuxSystemFacts machine(std::nullopt);
    const SystemDiagnosticsFacts facts({test.rig.process.bundle, test.rig.workspace, test.machineFiles,
                                        machine, test.rig.scheduler, test.crashFolder});
    // The expected release is asked of the running kernel, so the test holds on whichever machine
    // runs it.
    utsname name{};
    ASSERT_EQ(::uname(&name), 0);
    // "6.1.0-18-amd64 (#1 SMP …)", not "6.1 (#1 SMP …)".
    EXPECT_THAT(facts.macOSVersion(), StartsWith(std::string(name.release) + " ("));
}

} // namespace
} // namespace kestrova
