/*
 * Runs settings sync between real processes that meet only in a cloud folder. A Peer spawns the
 * program KESTROVA_SYNC_PEER names, with a path of its own, the shared folder, a state file and
 * its first edits, and ends it again when destroyed. The tests read the state files over and over
 * until they show the expected values, since nothing tells them when an exchange is done. Later
 * edits reach a running peer through a second file beside its state file.
 */
#include "core/stamps/SyncRecord.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/plist/PlistConversion.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <array>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace kestrova {
namespace {

// An upper bound, not a pause: a wait takes the whole minute only when its condition keeps
// failing.
constexpr auto patience = std::chrono::seconds(60);

/// Waits, with a generous bound, until `done` holds.
bool eventually(const std::function<bool()>& done) {
    // The steady clock keeps the bound right even if the system time is set meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Asked once more, so that a condition that came true during the last sleep still counts.
    // `done` therefore runs at least twice and must bear being repeated.
    return done();
}

/// The program that runs another with its clock moved, when installed.
std::optional<std::filesystem::path> faketime() {
    // Without PATH the stream is empty, the loop finds no folder and the answer is nullopt.
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        const auto candidate = std::filesystem::path(folder) / "faketime";
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::nullopt;
}

/// One running copy of the sync peer program, stopped when it goes.
class Peer {
public:
    /// `clockAhead`, when given, runs it under `faketime` with its clock that far ahead (as
    /// faketime writes it, such as "+365d").
    Peer(const std::filesystem::path& folder, const std::string& name, const std::filesystem::path& cloud,
         std::vector<std::string> edits, const std::optional<std::string>& clockAhead = std::nullopt)
        : state_(folder / (name + ".state")) {
        // A peer started again under the same name uses the same state file; left in place, the
        // old run's values would pass for the new one's. Usually there is no such file, so a
        // failure is ignored.
        std::error_code ignored;
        std::filesystem::remove(state_, ignored);
        std::vector<std::string> arguments;
        std::vector<std::string> environment;
        // `environ` ends with a null pointer. The strings are copied, so that the child's
        // variables can change without touching this process.
        for (char** variable = environ; *variable; ++variable) {
            environment.emplace_back(*variable);
        }
        if (clockAhead) {
            // posix_spawn does not search PATH, so the full path is needed here. With "+365d" the
            // command reads faketime -f +365d, then the peer and its arguments.
            arguments = {faketime().value_or("faketime").string(), "-f", *clockAhead};
            // The timers run on the monotonic clock, which stays as it is; the sanitizers' runtime
            // need not come first when faketime's library is preloaded before it.
            environment.emplace_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
            const char* asan = std::getenv("ASAN_OPTIONS");
            // The old entry goes first, as two of the same name would leave open which one the
            // child reads.
            std::erase_if(environment,
                          [](const std::string& variable) { return variable.starts_with("ASAN_OPTIONS="); });
            // Options already set are kept: "detect_leaks=0" becomes
            // "detect_leaks=0:verify_asan_link_order=0", and with none set there is no leading
            // colon.
            environment.push_back(fmt::format("ASAN_OPTIONS={}{}verify_asan_link_order=0", asan ? asan : "",
                                              asan && *asan ? ":" : ""));
        }
        arguments.insert(arguments.end(),
                         {KESTROVA_SYNC_PEER, (folder / name).string(), cloud.string(), state_.string()});
        arguments.insert(arguments.end(), edits.begin(), edits.end());
        std::vector<char*> argv;
        // These pointers lead into the strings themselves, so neither `arguments` nor
        // `environment` may change from here until the spawn.
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& variable : environment) {
            envp.push_back(variable.data());
        }
        envp.push_back(nullptr);
        // A group of its own, so that stopping it stops the program faketime runs too.
        posix_spawnattr_t attributes;
        ::posix_spawnattr_init(&attributes);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        ::posix_spawnattr_setpgroup(&attributes, 0);
        // posix_spawn returns an error number and may leave the pid unspecified when it fails,
        // hence the explicit -1. On success the child leads its own group, so its pid is the
        // group's number too.
        if (::posix_spawn(&pid_, argv[0], nullptr, &attributes, argv.data(), envp.data()) != 0) {
            pid_ = -1;
        }
        ::posix_spawnattr_destroy(&attributes);
    }
    ~Peer() {
        // With -1 the negated pid below would be 1 and the signal would go to process 1.
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            // The child must be reaped before the group is polled: an exited but unreaped child
            // still counts as a member, and the wait would run to its deadline.
            int status = 0;
            ::waitpid(pid_, &status, 0);
            // Gone only once no process of its group is left.
            eventually([this] { return ::kill(-pid_, 0) != 0; });
        }
    }
    // Two copies would both signal and reap the same group.
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    // Says that the spawn succeeded, not that the peer has written a state yet.
    bool started() const { return pid_ > 0; }
    // Empty while the file cannot be read, as before the peer's first write.
    std::string state() const { return platform::FileIO::readWhole(state_).value_or(""); }
    /// Hands the running copy an edit, as a person makes it.
    bool edit(const std::string& text) const {
        // The result of replaceAtomically is false on success, hence the negation. The file is
        // replaced whole, so a second edit sent too early could overwrite the first; wait until
        // one shows before sending the next.
        return !platform::FileIO::replaceAtomically(state_.string() + ".edits", text + "\n");
    }

private:
    std::filesystem::path state_;
    pid_t pid_ = -1;
};

TEST(SettingsSyncProcesses, EditsInOneProcessAppearInTheOther) {
    TemporaryFolder folder;
    const auto cloud = folder.path() / "cloud";
    Peer a(folder.path(), "a", cloud, {"keymap=superhuman", "snippet=Hello", "quickFile=Q1:Receipts"});
    // B makes no edits, so what its state shows must have come through the cloud folder.
    Peer b(folder.path(), "b", cloud, {});
    ASSERT_TRUE(a.started() && b.started());
    const std::string expected = "keymap=superhuman\nsnippets=Hello\nquickFiles=Q1:Receipts\n";
    EXPECT_TRUE(eventually([&] { return a.state() == expected && b.state() == expected; }))
        << a.state() << b.state();
}

TEST(SettingsSyncProcesses, EditsMadeInBothAtOnceConverge) {
    TemporaryFolder folder;
    const auto cloud = folder.path() / "cloud";
    Peer a(folder.path(), "a", cloud, {"keymap=none", "snippet=From A", "quickFile=Q2:Travel"});
    Peer b(folder.path(), "b", cloud, {"keymap=superhuman", "snippet=From B", "quickFile=Q2:Trips"});
    ASSERT_TRUE(a.started() && b.started());
    EXPECT_TRUE(eventually([&] {
        // One reading serves both checks. Two peers that have written nothing have equal states
        // too, so the snippets line is needed as well. Either side's keymap and Q2 may win, but
        // both snippets must survive.
        const std::string state = a.state();
        return state == b.state() && state.find("snippets=From A,From B\n") != std::string::npos;
    })) << a.state()
        << b.state();
}

TEST(SettingsSyncProcesses, AChangeWinsOverARecordStampedAheadOfEveryClock) {
    const double now = static_cast<double>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
    // One hour, and fifty years, which is 1,577,880,000 seconds.
    for (const double ahead : {3600.0, 50 * 365.25 * 86'400}) {
        TemporaryFolder folder;
        const auto cloud = folder.path() / "cloud";
        // Written by a machine whose clock runs ahead.
        const std::optional<std::string> record = platform::PlistConversion::xmlFromValue(
            SyncRecord{"superhuman", {now + ahead, "Z"}}.propertyList());
        ASSERT_TRUE(record && platform::FileIO::makeFolders(cloud));
        // Put in place before a peer starts, under the file name the store itself uses for the
        // key.
        ASSERT_FALSE(platform::FileIO::replaceAtomically(
            cloud / platform::DirectoryCloudStore::fileName("keymap"), *record));
        // B first shows that the record is accepted as it is; only then does A change the keymap.
        Peer b(folder.path(), "b", cloud, {});
        ASSERT_TRUE(b.started());
        ASSERT_TRUE(eventually([&] { return b.state().starts_with("keymap=superhuman\n"); })) << b.state();
        // Takes the record at its start, then the person changes the keymap.
        Peer a(folder.path(), "a", cloud, {"keymap=none"});
        ASSERT_TRUE(a.started());
        EXPECT_TRUE(eventually([&] {
            return a.state().starts_with("keymap=none\n") && b.state().starts_with("keymap=none\n");
        })) << ahead
            << "\n"
            << a.state() << b.state();
    }
}

TEST(SettingsSyncProcesses, AChangeMadeElsewhereStandsWhenOneClockRunsAYearAhead) {
    if (!faketime()) {
        GTEST_SKIP() << "faketime is not installed";
    }
#if defined(__clang__) && defined(__has_feature)
#if __has_feature(address_sanitizer)
    // clang links the sanitizer's runtime into the program, where it starts before faketime's
    // preloaded library can take the clock; the g++ build, whose runtime is a library, runs it.
    GTEST_SKIP() << "faketime cannot move the clock of a program with clang's address sanitizer";
#endif
#endif
    struct Case {
        std::string kind;
        /// How the peer's state file names what `kind` edits.
        std::string held;
        // Used in order: the first by the fast peer, the second by the other while both run, the
        // third while the fast one is stopped.
        std::array<std::string, 3> values;
    };
    for (const Case& item : {Case{"keymap", "keymap", {"superhuman", "none", "gmail"}},
                             Case{"quickFile", "quickFiles", {"Q1:Receipts", "Q1:Travel", "Q1:Trips"}}}) {
        TemporaryFolder folder;
        const auto cloud = folder.path() / "cloud";
        const auto edit = [&item](std::size_t index) { return item.kind + "=" + item.values.at(index); };
        const auto onBoth = [&item](const Peer& one, const Peer& other, std::size_t index) {
            // The newline put before both the line and the state makes a whole line match, even
            // the first: "keymap=none" is found at the start, but not inside a longer name.
            const std::string line = "\n" + item.held + "=" + item.values.at(index) + "\n";
            return eventually([&] {
                return ("\n" + one.state()).find(line) != std::string::npos &&
                       ("\n" + other.state()).find(line) != std::string::npos;
            });
        };
        Peer other(folder.path(), "b", cloud, {});
        auto fast =
            std::make_unique<Peer>(folder.path(), "a", cloud, std::vector<std::string>{edit(0)}, "+365d");
        ASSERT_TRUE(other.started() && fast->started());
        ASSERT_TRUE(onBoth(*fast, other, 0)) << item.kind << "\n" << fast->state() << other.state();

        // The edit comes from the peer whose clock is right, so its time is about a year behind
        // the value it replaces.
        ASSERT_TRUE(other.edit(edit(1)));
        EXPECT_TRUE(onBoth(*fast, other, 1)) << item.kind << " while both run\n"
                                             << fast->state() << other.state();

        // The destructor waits for the process group to go, so the next edit is made while only
        // the other peer runs.
        fast.reset();
        ASSERT_TRUE(other.edit(edit(2)));
        // The same peer is passed twice, since it is the only one running.
        ASSERT_TRUE(onBoth(other, other, 2)) << item.kind << "\n" << other.state();
        // The same name gives the same path as before. It has no edits and no moved clock, so the
        // third value can only reach it from the other peer.
        fast = std::make_unique<Peer>(folder.path(), "a", cloud, std::vector<std::string>{});
        ASSERT_TRUE(fast->started());
        EXPECT_TRUE(onBoth(*fast, other, 2))
            << item.kind << " after the fast one restarted with its clock right\n"
            << fast->state() << other.state();
    }
}

} // namespace
} // namespace kestrova
