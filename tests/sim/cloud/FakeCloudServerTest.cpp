/*
 * Checks a simulated cloud key-value server and the stores connected to it. A write is visible in
 * its own store at once and reaches the other stores with deliver(), while reports of changes wait
 * on the queue until the scheduler runs. That gives each test three moments to look at: after the
 * write, after delivery and after the reports.
 */
#include "sim/cloud/FakeCloudServer.hpp"

#include "sim/cloud/FakeCloudStore.hpp"
#include "sim/scheduler/SimScheduler.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::sim {
namespace {

using platform::CloudChangeReason;
using Report = std::pair<CloudChangeReason, std::vector<std::string>>;

class FakeCloudServerTest : public ::testing::Test {
protected:
    // The callback keeps a reference to the vector, which must therefore outlive the store. The
    // fixture's vectors do, since the tests hold their stores as locals.
    std::shared_ptr<FakeCloudStore> connect(std::vector<Report>& reports) {
        auto store = server->connect(scheduler.mainQueue());
        store->setOnChange([&reports](CloudChangeReason reason, const std::vector<std::string>& keys) {
            reports.emplace_back(reason, keys);
        });
        return store;
    }

    SimScheduler scheduler;
    std::shared_ptr<FakeCloudServer> server = FakeCloudServer::make();
    std::vector<Report> aReports;
    std::vector<Report> bReports;
};

TEST_F(FakeCloudServerTest, ChangesReachTheOtherStoresOnDelivery) {
    const auto a = connect(aReports);
    const auto b = connect(bReports);
    a->set("one", "k1");
    a->set("two", "k2");
    a->removeObject("k1");
    EXPECT_EQ(a->object("k2"), PropertyList("two"));
    EXPECT_FALSE(b->object("k2"));
    server->deliver();
    EXPECT_EQ(b->object("k2"), PropertyList("two"));
    EXPECT_FALSE(b->object("k1"));
    EXPECT_TRUE(bReports.empty());
    scheduler.runUntilIdle();
    // The key k1 was set and removed before delivery, yet it is reported along with k2, in one
    // report that names each key once.
    EXPECT_EQ(bReports, (std::vector<Report>{{CloudChangeReason::server, {"k1", "k2"}}}));
    EXPECT_TRUE(aReports.empty());
    // A store connected later starts from the server's values.
    EXPECT_EQ(server->connect(scheduler.mainQueue())->keys(), std::vector<std::string>{"k2"});
}

TEST_F(FakeCloudServerTest, AWritePastTheLimitsStoresNothingAndComesBackAsAQuotaReport) {
    const auto a = connect(aReports);
    const std::string longKey(65, 'k');
    struct Case {
        const char* name;
        std::string key;
        PropertyList value;
    };
    // The million bytes put here leave too little room for the 60,000 of the second case, though
    // that value would be small enough alone.
    server->writeFromElsewhere("big", std::string(1'000'000, 'x'));
    const std::vector<Case> cases{
        {"a key over 64 bytes", longKey, "v"},
        {"past the total", "more", std::string(60'000, 'y')},
        {"a value over the limit", "big", std::string(1'048'576, 'z')},
    };
    for (const Case& test : cases) {
        aReports.clear();
        a->set(test.value, test.key);
        scheduler.runUntilIdle();
        EXPECT_EQ(aReports, (std::vector<Report>{{CloudChangeReason::quotaViolation, {test.key}}}))
            << test.name;
        // Compared with the refused value and not with nothing, because "big" still has its
        // earlier value on the server.
        EXPECT_NE(a->object(test.key), test.value) << test.name;
        EXPECT_NE(server->value(test.key), test.value) << test.name;
    }
    // Removing "big" frees its room, so the final report comes from the number of keys: 1,024 are
    // stored and the next one is refused.
    server->writeFromElsewhere("big", std::nullopt);
    for (int index = 0; index < 1024; ++index) {
        a->set(index, std::to_string(index));
    }
    aReports.clear();
    a->set(1, "one too many");
    scheduler.runUntilIdle();
    EXPECT_EQ(aReports, (std::vector<Report>{{CloudChangeReason::quotaViolation, {"one too many"}}}));
}

TEST_F(FakeCloudServerTest, SwitchesAndAReleasedStore) {
    auto machine = std::make_shared<FakeCloudServer::Machine>();
    machine->synchronizes = false;
    machine->signedIn = false;
    auto store = server->connect(scheduler.mainQueue(), machine);
    EXPECT_FALSE(store->synchronize());
    EXPECT_FALSE(store->isSignedIn());
    int accountChanges = 0;
    store->setOnAccountChange([&] { ++accountChanges; });
    store->setOnChange([&](CloudChangeReason reason, const std::vector<std::string>& keys) {
        aReports.emplace_back(reason, keys);
    });
    server->writeFromElsewhere("k", "v");
    // This brings "k" into the store without a delivery, and the change is reported as an initial
    // sync instead of a server change.
    store->reportInitialSync({"k"});
    store->changeAccount();
    scheduler.runUntilIdle();
    EXPECT_EQ(accountChanges, 1);
    EXPECT_EQ(aReports, (std::vector<Report>{{CloudChangeReason::initialSync, {"k"}}}));
    EXPECT_EQ(store->object("k"), PropertyList("v"));

    store->changeAccount();
    server->writeFromElsewhere("k", "w");
    server->deliver();
    // An account change and a server report are waiting on the queue at this point. Releasing the
    // store must silence both, so the counts below stay as they were.
    store.reset();
    scheduler.runUntilIdle();
    EXPECT_EQ(accountChanges, 1);
    EXPECT_EQ(aReports.size(), 1u);
}

} // namespace
} // namespace kestrova::sim
