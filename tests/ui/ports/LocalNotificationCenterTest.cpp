/*
 * Runs two notification centres in one process over a shared temporary folder and checks that what
 * one posts is heard by the other through a Unix socket. A centre listens at the folder, then the
 * notification's name, then its own number, so the tests can reach a socket by path to write raw
 * bytes to it, remove it or break it. Delivery needs the Qt event loop to turn: a test posts,
 * waits for a counter to change, and often waits a little longer to show that nothing more comes.
 * The later tests use a folder whose path is too long for a socket address, which moves the
 * sockets to a short folder with rules of its own on ownership, fallback and cleanup.
 */
#include "ui/ports/LocalNotificationCenter.hpp"

#include "platform/log/CapturingSystemLog.hpp"
#include "support/platform/TemporaryFolder.hpp"
#include "ui/ports/RuntimeFolder.hpp"

#include <QLocalSocket>
#include <QTest>
#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <string_view>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kestrova::ui {
namespace {

// Serves both as the name of the folder that holds the sockets and as the first line of each
// message sent to them.
constexpr const char* name = "org.example.K.showSettings";

struct LocalNotificationCenterTest : ::testing::Test {
    // Declared before the centres, so it is destroyed after them and their sockets can still be
    // closed inside it.
    TemporaryFolder folder;
    std::shared_ptr<platform::CapturingSystemLog> log = std::make_shared<platform::CapturingSystemLog>();
    /// Two processes' centres over the same folder; the first gives up on connections and checks
    /// its socket sooner, so that the tests need not wait long for either.
    LocalNotificationCenter first{
        folder.path(), 100, log, {.wholeMessage = Duration::seconds(1), .check = Duration::milliseconds(50)}};
    LocalNotificationCenter second{folder.path(), 200, log};
    int firstHeard = 0;
    int secondHeard = 0;
    std::vector<std::string> firstTexts;

    void SetUp() override {
        first.observe(name, [this](const std::vector<std::string>& texts) {
            ++firstHeard;
            firstTexts = texts;
        });
        second.observe(name, [this](const std::vector<std::string>&) { ++secondHeard; });
    }
    // The last part is the number the first centre was built with; the second centre's socket is
    // named 200 in the same way.
    std::filesystem::path firstSocket() const { return folder.path() / name / "100"; }
    /// A connection to the first centre's socket that has written `bytes`.
    std::unique_ptr<QLocalSocket> connectAndWrite(const std::string& bytes) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(QString::fromStdString(firstSocket().string()));
        // A Unix socket connects once the listener's backlog takes it, so this succeeds on the one
        // thread although the first centre accepts only when its loop turns.
        EXPECT_TRUE(socket->waitForConnected(1000));
        // With nothing written, waitForBytesWritten would answer false and fail the check.
        if (!bytes.empty()) {
            socket->write(bytes.data(), static_cast<qint64>(bytes.size()));
            EXPECT_TRUE(socket->waitForBytesWritten(1000));
        }
        // The connection stays open as long as the caller keeps the pointer: send() ends it at
        // once, while the test of half-sent messages holds 64 of them.
        return socket;
    }
    /// Connects to the first centre's socket, writes `bytes` and disconnects.
    void send(const std::string& bytes) { connectAndWrite(bytes)->disconnectFromServer(); }
};

TEST_F(LocalNotificationCenterTest, APostingReachesEveryObserverOfItsNameThePosterIncluded) {
    int otherHeard = 0;
    first.observe("org.example.K.other", [&](const std::vector<std::string>&) { ++otherHeard; });
    second.post(name, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstHeard == 1 && secondHeard == 1; }));
    // Gives a second delivery of the same posting time to show before the counts are checked
    // again.
    QTest::qWait(50);
    EXPECT_EQ(firstHeard, 1);
    EXPECT_EQ(secondHeard, 1);
    EXPECT_EQ(otherHeard, 0);
    EXPECT_TRUE(firstTexts.empty());
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(LocalNotificationCenterTest, APostingSaysWhetherAListenerTookIt) {
    EXPECT_TRUE(second.post(name, {}));
    EXPECT_FALSE(second.post("org.example.K.other", {})) << "nobody listens";
    // Both files must go, since the poster observes the name too and its own socket counts as a
    // listener. The post follows at once, as the first centre checks every 50 ms and would listen
    // again.
    std::filesystem::remove(firstSocket());
    std::filesystem::remove(folder.path() / name / "200");
    EXPECT_FALSE(second.post(name, {})) << "no socket is left";
}

TEST_F(LocalNotificationCenterTest, WhatArrivesForAHeldNameIsTakenAndHeardOnceObserved) {
    // Holding a name opens its socket with no handler yet, so a posting is read and kept instead
    // of finding nobody.
    first.hold("org.example.K.held");
    EXPECT_TRUE(second.post("org.example.K.held", {"a"}));
    // A post answers true once the listener has read it, so both are held now.
    EXPECT_TRUE(second.post("org.example.K.held", {"b"}));
    std::vector<std::vector<std::string>> heard;
    first.observe("org.example.K.held",
                  [&](const std::vector<std::string>& texts) { heard.push_back(texts); });
    // observe() itself must not call the handler; the kept postings are handed over later, in the
    // order they came.
    EXPECT_TRUE(heard.empty()) << "not before the loop turns";
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 2; }));
    EXPECT_EQ(heard, (std::vector<std::vector<std::string>>{{"a"}, {"b"}}));
    // Once the kept postings are delivered, a new one reaches the same handler as usual.
    EXPECT_TRUE(second.post("org.example.K.held", {"c"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 3; }));
}

TEST_F(LocalNotificationCenterTest, TextsTravelWithTheNameUnlessOneCannot) {
    // A line break separates the texts within a message, so this posting is dropped whole instead
    // of arriving as two texts. The count of 1 below therefore belongs to the second posting,
    // whose two texts arrive unchanged, the non-ASCII letter included.
    second.post(name, {"kestrova://message/a\nb"});
    second.post(name, {"kestrova://message/a%40b", "kestrova://message/é"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstHeard == 1; }));
    EXPECT_EQ(firstTexts, (std::vector<std::string>{"kestrova://message/a%40b", "kestrova://message/é"}));
    QTest::qWait(50);
    EXPECT_EQ(firstHeard, 1) << "a text with a line break posts nothing";
}

TEST_F(LocalNotificationCenterTest, OnlyTheNameOfTheSocketIsHeard) {
    // A whole message is the name, one line for each text, then an empty line. In turn these break
    // that by naming another notification, adding bytes after the end, putting a tab in a text,
    // sending 300 bytes with no line break, using a name with path parts, and stopping before the
    // empty line.
    for (const std::string& damaged : {std::string("org.example.K.other\n\n"), std::string(name) + "\n\nmore",
                                       std::string(name) + "\na\tb\n\n", std::string(300, 'a'),
                                       std::string("../x\n\n"), std::string(name) + "\n"}) {
        send(damaged);
    }
    QTest::qWait(100);
    EXPECT_EQ(firstHeard, 0);
    // A well-formed message after the damaged ones shows that the listener still works and that
    // the silence before was a refusal.
    send(std::string(name) + "\nkestrova://message/a%40b\n\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstHeard == 1; }));
}

/// Leaves a socket at `path` as a process that ended without closing it would.
void leaveSocket(const std::filesystem::path& path) {
    // bind() makes the file and close() leaves it in place, so a later connection finds a socket
    // that nobody listens on and is refused.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than the field, not equal to it, to leave room for the ending null.
    // The address starts zeroed, so copying one byte less than the field holds keeps that null.
    ASSERT_LT(path.string().size(), sizeof(address.sun_path));
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

TEST_F(LocalNotificationCenterTest, SocketsNobodyListensOnArePassedOver) {
    // One entry refuses connections and the other is no socket at all; neither may stop the
    // posting from reaching the two live sockets beside them.
    leaveSocket(folder.path() / name / "150");
    folder.write(std::string(name) + "/160", "not a socket");
    second.post(name, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstHeard == 1 && secondHeard == 1; }));
}

TEST_F(LocalNotificationCenterTest, ConnectionsLeftHalfSentNeitherKeepAPostingOutNorStay) {
    std::vector<std::unique_ptr<QLocalSocket>> held;
    for (int index = 0; index < 64; ++index) {
        // Only the name's line is sent, without the empty line that ends a message, so the
        // listener has to keep waiting for the rest.
        held.push_back(connectAndWrite(std::string(name) + "\n"));
        // Lets the first centre accept as the connections come; otherwise they would pile up in
        // the listener's backlog, and a connection to a full one fails.
        QCoreApplication::processEvents();
    }
    second.post(name, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstHeard == 1; }, 30'000))
        << "a new connection closes the oldest";
    // The fixture gives the first centre one second for a whole message. The wait turns the loop,
    // which both lets that limit run out and lets these client sockets notice that they were
    // closed.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            return std::ranges::all_of(
                held, [](const auto& socket) { return socket->state() == QLocalSocket::UnconnectedState; });
        },
        30'000))
        << "the listener closes connections that deliver no whole message";
    held.clear();
    second.post(name, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstHeard == 2; }, 30'000));
}

/// Puts /dev/null in the place of every socket listening under `folder`, so that their next accept
/// fails as one fails when descriptors run out; running them out instead would also starve the
/// sanitizers. Returns how many it broke. Qt binds a socket in a folder of its own beside the name,
/// so the bound path only starts with the folder.
int breakListeners(const std::filesystem::path& folder) {
    int broken = 0;
    // Linux lists the process's open descriptors here by number, which makes it possible to reach
    // sockets that Qt keeps to itself. Descriptors that are not sockets fail getsockname() and are
    // passed over.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        const int descriptor = std::stoi(entry.path().filename().string());
        sockaddr_un address{};
        socklen_t length = sizeof(address);
        int listening = 0;
        socklen_t size = sizeof(listening);
        // An accepted connection reports the same path as its listener, so the path alone is not
        // enough; SO_ACCEPTCONN picks out the sockets that listen.
        if (::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
            address.sun_family == AF_UNIX &&
            std::string_view(address.sun_path).starts_with(folder.string()) &&
            ::getsockopt(descriptor, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening != 0) {
            const int null = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            // dup2() closes the socket and puts /dev/null under the same number in one step, so
            // Qt's server goes on using that number and meets the failure at its next accept.
            broken += ::dup2(null, descriptor) == descriptor ? 1 : 0;
            ::close(null);
        }
    }
    return broken;
}

TEST_F(LocalNotificationCenterTest, AListenerThatCouldNotAcceptListensAgain) {
    ASSERT_EQ(breakListeners(folder.path()), 2) << "the first and the second centre's";
    // The log line is the sign that a failed accept was noticed; posting before it could meet the
    // broken socket.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !log->lines().empty(); }, 30'000))
        << "Qt's server stops when it fails to accept";
    second.post(name, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstHeard == 1; }, 30'000));
}

TEST_F(LocalNotificationCenterTest, ASocketWhoseFileIsGoneIsListenedOnAgain) {
    // Only the file goes; the first centre still holds its open socket, which no path leads to any
    // more. Its check, every 50 ms here, has to find this out and bind again at the same path.
    std::filesystem::remove(firstSocket());
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(firstSocket()); }, 30'000));
    EXPECT_EQ(log->lines().size(), 1U);
    second.post(name, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstHeard == 1; }, 30'000));
}

TEST_F(LocalNotificationCenterTest, ASocketWhosePathWouldBeTooLongLivesInAShortFolderOfTheUsers) {
    // The 80 letters, the 26 of the name and the number 300 make 112 characters with their
    // slashes, even before the temporary folder's own path. Linux has room for 108 in a socket
    // address, the ending null included.
    const std::filesystem::path deep = folder.path() / std::string(80, 'd');
    LocalNotificationCenter listening(deep, 300, log);
    LocalNotificationCenter posting(deep, 400, log);
    int heard = 0;
    listening.observe(name, [&](const std::vector<std::string>&) { ++heard; });
    const std::filesystem::path socketFolder = LocalNotificationCenter::socketFolder(deep, name);
    ASSERT_NE(socketFolder, deep / name);
    // The largest unsigned 32-bit number has ten digits, so a socket named by any such number fits
    // if this one does.
    EXPECT_LT((socketFolder / "4294967295").string().size(), sizeof(sockaddr_un::sun_path));
    EXPECT_TRUE(std::filesystem::is_socket(socketFolder / "300"));
    // The folder's mode is what keeps other users from the sockets in it, so it must be exactly
    // read, write and search for the owner.
    EXPECT_EQ(std::filesystem::status(socketFolder).permissions(), std::filesystem::perms::owner_all);

    EXPECT_TRUE(posting.post(name, {}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard == 1; }));
    EXPECT_TRUE(log->lines().empty());
    std::filesystem::remove_all(socketFolder);
}

TEST_F(LocalNotificationCenterTest, APostingGoesOnlyToAShortFolderOfTheUsersAlone) {
    // Another local user can make the short folder first, as its name is known.
    const std::vector<std::pair<std::string, std::function<void(const std::filesystem::path&)>>> cases = {
        {"open to others",
         [](const std::filesystem::path& socketFolder) {
             std::filesystem::permissions(socketFolder, std::filesystem::perms::others_all,
                                          std::filesystem::perm_options::add);
         }},
        {"a link to a folder",
         [](const std::filesystem::path& socketFolder) {
             // The link leads to the very folder that was fine a moment ago, so the refusal must
             // come from looking at the link itself, not at its target.
             std::filesystem::rename(socketFolder, socketFolder.string() + "-real");
             std::filesystem::create_directory_symlink(socketFolder.string() + "-real", socketFolder);
         }},
    };
    for (const auto& [label, spoil] : cases) {
        SCOPED_TRACE(label);
        const std::filesystem::path deep = folder.path() / std::string(80, 'd');
        const std::filesystem::path socketFolder = LocalNotificationCenter::socketFolder(deep, name);
        // A log for each case, in place of the fixture's, so that the single line expected below
        // belongs to this case.
        auto log = std::make_shared<platform::CapturingSystemLog>();
        {
            LocalNotificationCenter listening(deep, 300, log);
            LocalNotificationCenter posting(deep, 400, log);
            int heard = 0;
            listening.observe(name, [&](const std::vector<std::string>&) { ++heard; });
            spoil(socketFolder);

            // Two refused postings must leave one line in the log, so that repeated postings do
            // not fill it.
            EXPECT_FALSE(posting.post(name, {}));
            EXPECT_FALSE(posting.post(name, {}));
            QTest::qWait(50);
            EXPECT_EQ(heard, 0);
            ASSERT_EQ(log->lines().size(), 1U) << "once";
            EXPECT_NE(log->lines().front().find("is not a folder of this user's alone"), std::string::npos)
                << log->lines().front();
        }
        // remove_all() deletes a link without following it, so the renamed folder needs a removal
        // of its own. In the first case there is none, and removing a missing path does nothing.
        std::filesystem::remove_all(socketFolder);
        std::filesystem::remove_all(socketFolder.string() + "-real");
    }
}

/// Makes `path` a folder of another user's, open to everyone, as a neighbour who knows its name
/// makes it first; false when this process may not give a folder away.
bool makeAnotherUsersFolder(const std::filesystem::path& path) {
    constexpr uid_t nobody = 65534;
    // create_directory() answers false for a path that already exists, so an existing folder keeps
    // its mode and owner. The mode is set separately because the umask would narrow it, and before
    // the owner changes, while the folder is still this process's own.
    return std::filesystem::create_directory(path) && ::chmod(path.c_str(), 0777) == 0 &&
           ::chown(path.c_str(), nobody, nobody) == 0;
}

TEST_F(LocalNotificationCenterTest,
       AShortFolderAnotherUserMadeFirstIsNeverUsedAndTheSecondStartStillFindsTheFirst) {
    const struct {
        std::string label;
        /// Takes the short folder's known name, before the listening starts when `before`.
        std::function<bool(const std::filesystem::path& named)> take;
        bool before;
    } cases[] = {
        {"a folder of another user's", makeAnotherUsersFolder, true},
        {"a link to a folder of another user's",
         [](const std::filesystem::path& named) {
             return makeAnotherUsersFolder(named.string() + "-theirs") &&
                    ::symlink((named.string() + "-theirs").c_str(), named.c_str()) == 0;
         },
         true},
        {"the folder replaced by another user's while the copy runs",
         [](const std::filesystem::path& named) {
             // Requires that something was removed, which proves that the listener had made the
             // folder before it was taken away.
             return std::filesystem::remove_all(named) > 0 && makeAnotherUsersFolder(named);
         },
         false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        const std::filesystem::path deep = folder.path() / std::string(80, 'd');
        // Asked before the name is taken, so this is the first choice; later calls with the same
        // arguments may answer with another folder.
        const std::filesystem::path named = LocalNotificationCenter::socketFolder(deep, name);
        auto log = std::make_shared<platform::CapturingSystemLog>();
        if (testCase.before && !testCase.take(named)) {
            GTEST_SKIP() << "another user's folder cannot be made here";
        }
        {
            // The short check matters in the last case, where the listener has already bound and
            // must notice that its folder was replaced.
            LocalNotificationCenter listening(deep, 300, log, {.check = Duration::milliseconds(50)});
            LocalNotificationCenter posting(deep, 400, log);
            int heard = 0;
            listening.observe(name, [&](const std::vector<std::string>&) { ++heard; });
            if (!testCase.before && !testCase.take(named)) {
                GTEST_SKIP() << "another user's folder cannot be made here";
            }
            // The folder is looked up anew at each try, because the answer changes once the
            // listener has moved and left a link at the long path to its new folder. The poster
            // finds the listener by the same lookup.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return std::filesystem::is_socket(LocalNotificationCenter::socketFolder(deep, name) / "300");
            }));
            const std::filesystem::path used = LocalNotificationCenter::socketFolder(deep, name);
            EXPECT_NE(used, named);
            EXPECT_TRUE(RuntimeFolder::isPrivate(used)) << used;
            // Nothing may be put in the other user's folder. For the link this looks through to
            // the folder it names.
            EXPECT_TRUE(std::filesystem::is_empty(named));

            EXPECT_TRUE(posting.post(name, {}));
            ASSERT_TRUE(QTest::qWaitFor([&] { return heard == 1; }));
        }
        std::filesystem::remove_all(named);
        std::filesystem::remove_all(named.string() + "-theirs");
        // symlink_status() looks at the link itself; a plain exists() would follow it and call a
        // dangling link missing.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(deep / name)))
            << "the link goes with the folder it names";
    }
}

TEST_F(LocalNotificationCenterTest, AListenThatCannotBeMadeSaysWhy) {
    // The folder the link to another short folder would go in cannot be made.
    const std::filesystem::path deep = folder.path() / "file" / std::string(80, 'd');
    folder.write("file", "not a folder");
    const std::filesystem::path named = LocalNotificationCenter::socketFolder(deep, name);
    if (!makeAnotherUsersFolder(named)) {
        GTEST_SKIP() << "another user's folder cannot be made here";
    }
    auto log = std::make_shared<platform::CapturingSystemLog>();
    {
        LocalNotificationCenter listening(deep, 300, log);
        listening.observe(name, [](const std::vector<std::string>&) {});
    }
    std::filesystem::remove_all(named);
    ASSERT_EQ(log->lines().size(), 1U);
    const std::string line = log->lines().front();
    // Position 0 means that the line starts with this text.
    EXPECT_EQ(line.find("Kestrova cannot listen for the notification " + std::string(name) + " at "), 0U)
        << line;
    // The line gives both reasons in turn: the short folder belongs to someone else, and the
    // folder for the link failed at the plain file.
    EXPECT_NE(line.find(": " + named.string() + " is not a folder of this user's alone (" +
                        std::make_error_code(std::errc::permission_denied).message() + "), and " +
                        (folder.path() / "file").string()),
              std::string::npos)
        << line;
}

TEST_F(LocalNotificationCenterTest, AShortFolderGoesWithItsLastSocketOrWithTheSocketsOfEndedProcesses) {
    const std::filesystem::path deep = folder.path() / std::string(80, 'd');
    const std::filesystem::path socketFolder = LocalNotificationCenter::socketFolder(deep, name);
    {
        LocalNotificationCenter listening(deep, 300, log);
        listening.observe(name, [](const std::vector<std::string>&) {});
        ASSERT_TRUE(std::filesystem::is_socket(socketFolder / "300"));
    }
    EXPECT_FALSE(std::filesystem::exists(socketFolder)) << "closed at the end";

    // The listener above took the folder with it, so it is made again by hand to hold only a
    // socket that nobody listens on.
    ASSERT_TRUE(RuntimeFolder::make(socketFolder));
    leaveSocket(socketFolder / "150");
    LocalNotificationCenter::removeLeftovers(deep, {name});
    EXPECT_FALSE(std::filesystem::exists(socketFolder)) << "only an ended process's socket was left";

    {
        LocalNotificationCenter listening(deep, 300, log);
        listening.observe(name, [](const std::vector<std::string>&) {});
        // A dead socket now lies beside a live one: the cleanup must delete 150 and leave both 300
        // and the folder. When the listener then closes, its socket is the last and the folder
        // goes too.
        leaveSocket(socketFolder / "150");
        LocalNotificationCenter::removeLeftovers(deep, {name});
        EXPECT_FALSE(std::filesystem::exists(socketFolder / "150"));
        EXPECT_TRUE(std::filesystem::is_socket(socketFolder / "300")) << "one that listens stays";
    }
    EXPECT_FALSE(std::filesystem::exists(socketFolder));
}

TEST_F(LocalNotificationCenterTest, ACleanupLeavesTheShortFoldersOfOtherFoldersAlone) {
    // A copy with another runtime folder that is about to bind: the folder it binds in is empty,
    // or holds only the hidden folder where its socket is made.
    const std::filesystem::path elsewhere =
        LocalNotificationCenter::socketFolder(folder.path() / std::string(80, 'e'), name);
    ASSERT_TRUE(RuntimeFolder::make(elsewhere / ".binding"));
    const std::filesystem::path deep = folder.path() / std::string(80, 'd');
    LocalNotificationCenter::removeLeftovers(deep, {name});
    EXPECT_TRUE(std::filesystem::is_directory(elsewhere / ".binding"));
    // Moves on to the other state a copy about to bind can be in, an entirely empty folder, which
    // must survive as well.
    std::filesystem::remove(elsewhere / ".binding");
    LocalNotificationCenter::removeLeftovers(deep, {name});
    EXPECT_TRUE(std::filesystem::is_directory(elsewhere));
    std::filesystem::remove_all(elsewhere);
}

TEST_F(LocalNotificationCenterTest, ANameThatCannotBeAFolderIsNeverObserved) {
    // Joined to the runtime folder, this name would lead to a sibling of it, which is the path
    // checked below. Observing and posting it together leave one line in the log.
    first.observe("../escape", [](const std::vector<std::string>&) { FAIL() << "heard"; });
    first.post("../escape", {});
    QTest::qWait(50);
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "escape"));
    EXPECT_EQ(log->lines().size(), 1U);
}

} // namespace
} // namespace kestrova::ui
