/*
 * Tests the offer to move the app's bundle into an Applications folder and what follows each
 * answer. Real files in a temporary folder stand for the home and system folders, while alerts,
 * running applications, activation, launching and quitting are recorded by fakes. A test sets the
 * answers, calls move with the bundle the app runs from, then looks at the files left behind, the
 * alerts, the relaunch counters and whether the app was told to quit. The program file's text
 * tells which copy lies where.
 */
#include "app/onboarding/ApplicationsMover.hpp"

#include "platform/files/FileIO.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "support/app/FakeActivation.hpp"
#include "support/app/FakeApplication.hpp"
#include "support/app/FakeRunningApplications.hpp"
#include "support/app/RecordingAlerts.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <algorithm>
#include <gtest/gtest.h>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

constexpr const char* identifier = "org.tallowmere.Kestrova";
// Given to the mover as its own process ID. It comes back as the text 4242 in the new copy's
// arguments, and one test lists it among the running applications.
constexpr std::int32_t ownPid = 4242;

// A minimal property list holding just the bundle identifier, which is what tells our app from
// another program with the same bundle name.
std::string infoFile(const std::string& bundleIdentifier) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>CFBundleIdentifier</key><string>" +
           bundleIdentifier + "</string></dict></plist>\n";
}

/// This machine's file operations, of which one can be made to fail.
class FailingFiles final : public platform::BundleFiles {
public:
    // replaceOrMove covers two calls because the last step depends on the destination: a bundle
    // already there is replaced, an empty place gets a plain move. One value can then fail that
    // step in both situations.
    enum class Step { none, makeFolders, staging, copy, replaceOrMove };

    // The real operations get a trash folder inside the test's own root, so nothing reaches the
    // user's trash.
    explicit FailingFiles(Path trash) : real_(std::move(trash)) {}

    // May be changed between moves; it is looked up at the time of each call.
    Step failing = Step::none;

    bool isWritableFolder(const Path& folder) override { return real_.isWritableFolder(folder); }
    bool exists(const Path& path) override { return real_.exists(path); }
    Path resolved(const Path& path) override { return real_.resolved(path); }
    std::optional<std::string> readSmallFile(const Path& path, std::size_t maxSize) override {
        return real_.readSmallFile(path, maxSize);
    }
    std::error_code makeFolders(const Path& folder) override {
        return failing == Step::makeFolders ? denied() : real_.makeFolders(folder);
    }
    // A failure is told in two ways at once, by the empty result and through error, and the
    // alert's text later repeats the error's message.
    std::optional<Path> makeStagingFolder(const Path& folder, std::error_code& error) override {
        if (failing == Step::staging) {
            error = denied();
            return std::nullopt;
        }
        return real_.makeStagingFolder(folder, error);
    }
    std::error_code copyTree(const Path& from, const Path& to) override {
        // A copy that fails half-way leaves part of the bundle in the staging folder.
        const std::error_code copied = real_.copyTree(from, to);
        return failing == Step::copy ? denied() : copied;
    }
    void removeQuarantine(const Path& folder) override { real_.removeQuarantine(folder); }
    std::error_code replaceItem(const Path& existing, const Path& replacement) override {
        return failing == Step::replaceOrMove ? denied() : real_.replaceItem(existing, replacement);
    }
    std::error_code moveItem(const Path& from, const Path& to) override {
        return failing == Step::replaceOrMove ? denied() : real_.moveItem(from, to);
    }
    void removeTree(const Path& path) override { real_.removeTree(path); }
    std::error_code moveToTrash(const Path& path) override {
        trashed.push_back(path);
        return real_.moveToTrash(path);
    }

    std::vector<Path> trashed;

private:
    static std::error_code denied() { return std::make_error_code(std::errc::permission_denied); }

    platform::LinuxBundleFiles real_;
};

// Starts no process. It keeps the last arguments and all bundles asked for, and answers with
// whatever error the test has set.
class RecordingLauncher final : public platform::ProcessLauncher {
public:
    void openNewInstance(const std::string& bundle, const std::vector<std::string>& arguments,
                         Completion completion) override {
        opened.push_back(bundle);
        openedWith = arguments;
        // The completion runs before openNewInstance returns. An empty error means that the new
        // copy opened.
        completion(error);
    }

    std::optional<std::string> error;
    std::vector<std::string> opened;
    std::vector<std::string> openedWith;
};

class ApplicationsMoverTest : public ::testing::Test {
protected:
    // Members are made in the order they are declared, so root and journal must stay above the
    // fakes that are built from them.
    TemporaryFolder root;
    fixtures::Journal journal;
    sim::SimScheduler scheduler;
    fixtures::RecordingAlerts alerts{journal};
    FailingFiles files{root.path() / "Trash"};
    fixtures::FakeRunningApplications running;
    fixtures::FakeActivation activation;
    fixtures::FakeApplication application{journal};
    RecordingLauncher launcher;
    int relaunches = 0;
    int failedRelaunches = 0;

    fs::path home() const { return root.path() / "home"; }
    fs::path systemApplications() const { return root.path() / "Applications"; }
    fs::path downloaded() const { return home() / "Downloads" / "Kestrova.app"; }
    fs::path installed() const { return systemApplications() / "Kestrova.app"; }

    // Every test starts with a downloaded copy whose program reads "new" and an empty system
    // Applications folder.
    void SetUp() override {
        makeBundle(downloaded(), identifier, "new");
        fs::create_directories(systemApplications());
    }

    // Writing over an existing bundle replaces both files, which lets a test turn the installed
    // copy into another program by passing a different identifier. The paths are made relative
    // because root.write is given places within the temporary folder.
    void makeBundle(const fs::path& bundle, const std::string& bundleIdentifier, const std::string& program) {
        root.write(fs::relative(bundle / "Info.plist", root.path()), infoFile(bundleIdentifier));
        root.write(fs::relative(bundle / "kestrova", root.path()), program);
    }

    // The bundle passed in is the place the app believes it runs from. The mover works on the
    // fixture's fakes, so a test can still inspect them after the mover is gone.
    ApplicationsMover mover(const fs::path& bundle) {
        return ApplicationsMover({alerts,
                                  files,
                                  running,
                                  activation,
                                  application,
                                  launcher,
                                  scheduler.mainQueue(),
                                  {ownPid, {}, {identifier, "1.0", "1", bundle.string()}},
                                  home(),
                                  systemApplications()});
    }

    // Returns what offerAndMove answered, true when this copy is expected to quit. The mover is a
    // temporary and is destroyed before runUntilIdle, so work it leaves on the main queue can't
    // rely on the mover itself being alive.
    bool move(const fs::path& bundle) {
        const bool quits =
            mover(bundle).offerAndMove([this] { ++relaunches; }, [this] { ++failedRelaunches; });
        scheduler.runUntilIdle();
        return quits;
    }

    // A missing program file reads as "(none)", so a comparison fails with a readable text instead
    // of stopping the test.
    static std::string program(const fs::path& bundle) {
        return platform::FileIO::readWhole(bundle / "kestrova").value_or("(none)");
    }

    /// Nothing but the items named is left in the folder: no staging folder.
    static std::vector<std::string> itemsIn(const fs::path& folder) {
        std::vector<std::string> names;
        for (const fs::directory_entry& item : fs::directory_iterator(folder)) {
            names.push_back(item.path().filename().string());
        }
        // A directory is listed in no particular order, so the names are sorted before they are
        // compared.
        std::sort(names.begin(), names.end());
        return names;
    }

    // Looks through the whole journal without emptying it, so it answers for everything since the
    // test began.
    bool terminated() const {
        return std::count(journal.lines.begin(), journal.lines.end(), "application.terminate") > 0;
    }
};

TEST_F(ApplicationsMoverTest, OffersOnlyOutsideTheApplicationsFolders) {
    EXPECT_TRUE(mover(downloaded()).shouldOffer());
    // The Applications folder in the user's home counts as well as the system's; no file is needed
    // there, as the path alone settles it.
    EXPECT_FALSE(mover(home() / "Applications" / "Kestrova.app").shouldOffer());
}

TEST_F(ApplicationsMoverTest, NotNowChangesNothing) {
    alerts.answer = false;
    EXPECT_FALSE(move(downloaded()));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown[0].messageText, "Move Kestrova to the Applications folder?");
    EXPECT_EQ(alerts.shown[0].secondTitle, "Not Now");
    // The app brings itself forward for the question even when the answer turns out to be Not Now.
    EXPECT_EQ(activation.calls, std::vector<std::string>{"activateSelf"});
    EXPECT_TRUE(itemsIn(systemApplications()).empty());
    EXPECT_EQ(relaunches, 0);
}

TEST_F(ApplicationsMoverTest, AMoveCopiesRelaunchesWithTheOldPidAndTrashesTheOldCopy) {
    alerts.answer = true;
    EXPECT_TRUE(move(downloaded()));
    EXPECT_EQ(program(installed()), "new");
    // The exact list also shows that the staging folder used for the copy was cleared away.
    EXPECT_EQ(itemsIn(systemApplications()), std::vector<std::string>{"Kestrova.app"});
    EXPECT_EQ(relaunches, 1);
    EXPECT_EQ(launcher.opened, std::vector<std::string>{installed().string()});
    // The new copy is told the process ID of the one it replaces.
    EXPECT_EQ(launcher.openedWith, (std::vector<std::string>{"--replacing", "4242"}));
    EXPECT_FALSE(fs::exists(downloaded()));
    // The Linux trash keeps its items in a "files" subfolder, hence the extra level in the path.
    EXPECT_EQ(program(root.path() / "Trash" / "files" / "Kestrova.app"), "new");
    EXPECT_TRUE(terminated());
}

TEST_F(ApplicationsMoverTest, AnUnwritableApplicationsFolderSendsTheCopyToTheHomeFolders) {
    // With the folder gone it can't be written to, which is enough to make the mover turn to the
    // Applications folder in the home folder; that one doesn't exist yet and has to be made.
    fs::remove_all(systemApplications());
    alerts.answer = true;
    EXPECT_TRUE(move(downloaded()));
    EXPECT_EQ(program(home() / "Applications" / "Kestrova.app"), "new");
}

// The first question is still asked, since offerAndMove doesn't consult shouldOffer itself. After
// a yes, source and destination are the same place, so there is nothing to copy, no notice and no
// relaunch.
TEST_F(ApplicationsMoverTest, AlreadyInTheDestinationIsSilent) {
    makeBundle(installed(), identifier, "here");
    alerts.answer = true;
    EXPECT_FALSE(move(installed()));
    EXPECT_EQ(alerts.shown.size(), 1u);
    EXPECT_TRUE(alerts.notices.empty());
    EXPECT_TRUE(launcher.opened.empty());
}

TEST_F(ApplicationsMoverTest, ACopyRunningFromTheDestinationComesForwardAndThisOneQuits) {
    makeBundle(installed(), identifier, "old");
    // The list holds this process too, under the same identifier. Only process 77 runs from the
    // destination, so it is the one brought forward; nothing is copied over a program that is
    // running.
    running.applications = {{ownPid, identifier, downloaded().string(), false},
                            {77, identifier, installed().string(), false}};
    alerts.answer = true;
    EXPECT_TRUE(move(downloaded()));
    EXPECT_EQ(activation.calls, (std::vector<std::string>{"activateSelf", "activate 77"}));
    EXPECT_TRUE(terminated());
    EXPECT_EQ(program(installed()), "old");
    EXPECT_TRUE(launcher.opened.empty());
}

TEST_F(ApplicationsMoverTest, AnOlderCopyIsReplacedInOneStepAfterAsking) {
    makeBundle(installed(), identifier, "old");
    alerts.answer = true;
    EXPECT_TRUE(move(downloaded()));
    // Replacing takes two answers: the first question is about moving, the second about the copy
    // already there.
    ASSERT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(alerts.shown[1].messageText, "Replace the Kestrova in Applications?");
    EXPECT_EQ(alerts.shown[1].confirmTitle, "Replace");
    EXPECT_EQ(program(installed()), "new");
    EXPECT_EQ(itemsIn(systemApplications()), std::vector<std::string>{"Kestrova.app"});
}

TEST_F(ApplicationsMoverTest, CancellingTheReplacementOrMeetingAnotherProgramChangesNothing) {
    makeBundle(installed(), identifier, "old");
    // The answers are used in turn: yes to the move, then no to the replacement.
    alerts.answers = {true, false};
    EXPECT_FALSE(move(downloaded()));
    EXPECT_EQ(program(installed()), "old");

    // Another program under the same name is never offered for replacement.
    makeBundle(installed(), "org.example.Other", "other");
    alerts.answers = {true};
    EXPECT_FALSE(move(downloaded()));
    EXPECT_EQ(program(installed()), "other");
    // The notices weren't cleared in between, so a count of one also shows that cancelling the
    // replacement gave none.
    ASSERT_EQ(alerts.notices.size(), 1u);
    EXPECT_EQ(alerts.notices[0].messageText, "Kestrova couldn't move itself");
    EXPECT_EQ(relaunches, 0);
}

TEST_F(ApplicationsMoverTest, AFailedStepAlertsAndLeavesTheBundleAndNoStagingFolder) {
    using Step = FailingFiles::Step;
    // Eight rounds: four failing steps, first with an empty destination and then with an older
    // copy in it.
    for (const bool replacing : {false, true}) {
        for (const Step step : {Step::makeFolders, Step::staging, Step::copy, Step::replaceOrMove}) {
            // Clears what the round before left, so a copy can't be taken for the result of this
            // round.
            fs::remove_all(installed());
            if (replacing) {
                makeBundle(installed(), identifier, "old");
            }
            files.failing = step;
            alerts.answer = true;
            alerts.notices.clear();
            EXPECT_FALSE(move(downloaded()));
            ASSERT_EQ(alerts.notices.size(), 1u);
            EXPECT_EQ(alerts.notices[0].messageText, "Kestrova couldn't move itself");
            EXPECT_EQ(
                alerts.notices[0].informativeText,
                "Drag Kestrova into the Applications folder yourself. Setup goes on from here. (Permission "
                "denied)");
            EXPECT_EQ(program(downloaded()), "new");
            // Whatever step failed, the folder holds just what it held before: the old copy when
            // replacing, otherwise nothing. This matters most for the copy step, where files had
            // already been written.
            EXPECT_EQ(itemsIn(systemApplications()),
                      replacing ? std::vector<std::string>{"Kestrova.app"} : std::vector<std::string>{});
            if (replacing) {
                EXPECT_EQ(program(installed()), "old");
            }
        }
    }
    // Checked after the loop, since neither the counter nor the journal is reset between rounds.
    EXPECT_EQ(relaunches, 0);
    EXPECT_FALSE(terminated());
}

TEST_F(ApplicationsMoverTest, ACopyThatCannotOpenAlertsAndGoesOnHere) {
    launcher.error = "No such file or directory";
    alerts.answer = true;
    // True although the app stays: the bundle was moved into place and the launch was asked for,
    // and its failure is told through the second callback.
    EXPECT_TRUE(move(downloaded()));
    ASSERT_EQ(alerts.notices.size(), 1u);
    EXPECT_EQ(alerts.notices[0].messageText, "Kestrova couldn't open from Applications");
    EXPECT_EQ(alerts.notices[0].informativeText,
              "Kestrova was copied to Applications. Setup goes on from here; next time, "
              "open Kestrova from Applications. (No such file or directory)");
    EXPECT_EQ(failedRelaunches, 1);
    EXPECT_EQ(program(installed()), "new");
    // The old copy goes to the trash only after the new one has opened, so here both copies remain
    // and the user can go on with this one.
    EXPECT_EQ(program(downloaded()), "new");
    EXPECT_FALSE(terminated());
}

} // namespace
} // namespace kestrova
