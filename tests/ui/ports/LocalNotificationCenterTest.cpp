#include "ui/ports/LocalNotificationCenter.hpp"

#include "platform/log/CapturingSystemLog.hpp"
#include "support/TemporaryFolder.hpp"

#include <QLocalSocket>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace kestrova::ui {
namespace {

constexpr const char* name = "org.example.K.showSettings";

struct LocalNotificationCenterTest : testing::Test {
    TemporaryFolder folder;
    std::shared_ptr<platform::CapturingSystemLog> log = std::make_shared<platform::CapturingSystemLog>();
    /// Two processes' centres over the same folder.
    LocalNotificationCenter first{folder.path(), 100, log};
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
    /// Connects to the first centre's socket and writes `bytes`.
    void send(const std::string& bytes) {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString((folder.path() / name / "100").string()));
        ASSERT_TRUE(socket.waitForConnected(1000));
        if (!bytes.empty()) {
            socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
            ASSERT_TRUE(socket.waitForBytesWritten(1000));
        }
        socket.disconnectFromServer();
    }
};

TEST_F(LocalNotificationCenterTest, APostingReachesEveryObserverOfItsNameThePosterIncluded) {
    int otherHeard = 0;
    first.observe("org.example.K.other", [&](const std::vector<std::string>&) { ++otherHeard; });
    second.post(name, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstHeard == 1 && secondHeard == 1; }));
    QTest::qWait(50);
    EXPECT_EQ(firstHeard, 1);
    EXPECT_EQ(secondHeard, 1);
    EXPECT_EQ(otherHeard, 0);
    EXPECT_TRUE(firstTexts.empty());
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(LocalNotificationCenterTest, TextsTravelWithTheNameUnlessOneCannot) {
    second.post(name, {"kestrova://message/a\nb"});
    second.post(name, {"kestrova://message/a%40b", "kestrova://message/é"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstHeard == 1; }));
    EXPECT_EQ(firstTexts, (std::vector<std::string>{"kestrova://message/a%40b", "kestrova://message/é"}));
    QTest::qWait(50);
    EXPECT_EQ(firstHeard, 1) << "a text with a line break posts nothing";
}

TEST_F(LocalNotificationCenterTest, OnlyTheNameOfTheSocketIsHeard) {
    for (const std::string& damaged : {std::string("org.example.K.other\n\n"), std::string(name) + "\n\nmore",
                                       std::string(name) + "\na\tb\n\n", std::string(300, 'a'),
                                       std::string("../x\n\n"), std::string(name) + "\n"}) {
        send(damaged);
    }
    QTest::qWait(100);
    EXPECT_EQ(firstHeard, 0);
    send(std::string(name) + "\nkestrova://message/a%40b\n\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstHeard == 1; }));
}

/// Leaves a socket at `path` as a process that ended without closing it would.
void leaveSocket(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof(address.sun_path));
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
}

TEST_F(LocalNotificationCenterTest, SocketsNobodyListensOnArePassedOver) {
    leaveSocket(folder.path() / name / "150");
    folder.write(std::string(name) + "/160", "not a socket");
    second.post(name, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return firstHeard == 1 && secondHeard == 1; }));
}

TEST_F(LocalNotificationCenterTest, ANameThatCannotBeAFolderIsNeverObserved) {
    first.observe("../escape", [](const std::vector<std::string>&) { FAIL() << "heard"; });
    first.post("../escape", {});
    QTest::qWait(50);
    EXPECT_FALSE(std::filesystem::exists(folder.path().parent_path() / "escape"));
    EXPECT_EQ(log->lines().size(), 1U);
}

} // namespace
} // namespace kestrova::ui
