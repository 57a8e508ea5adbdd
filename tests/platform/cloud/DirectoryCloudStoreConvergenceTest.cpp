#include "platform/clock/ManualClock.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"
#include "platform/dispatch/ManualMainQueue.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "support/core/support/PropertyListPrinting.hpp"
#include "support/platform/FakeFileSyncEngine.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace kestrova::platform {
namespace {

constexpr double firstMoment = 1'800'000'000;
constexpr double aYear = 365.25 * 86'400;
const std::array<std::string, 3> storedKeys{"keymap", "snippet.S1", "quickFile.Q1"};

/// Two machines whose stores each read a copy of the folder of their own, carried between them by
/// an engine; a third machine, "Z", that no longer runs, whose writes are put in either copy by
/// hand. Every write any of them makes is kept, so that what the stores answer once the engine has
/// nothing left to carry can be weighed against the newest write of each key.
class TwoTrees {
public:
    TwoTrees(const std::filesystem::path& folder, FakeFileSyncEngine::Conflicts conflicts, double bAhead)
        : trees_{folder / "a" / "cloud", folder / "b" / "cloud"}, engine_(trees_[0], trees_[1], conflicts) {
        clocks_[1] =
            std::make_shared<ManualClock>(AbsoluteTime::fromSecondsSince1970(firstMoment + bAhead), Uptime{});
        for (const std::size_t side : {0u, 1u}) {
            stores_[side] =
                DirectoryCloudStore::make(trees_[side], names_[side], clocks_[side], queue_, log_, nullptr);
            EXPECT_TRUE(stores_[side]->synchronize());
        }
    }

    DirectoryCloudStore& store(std::size_t side) { return *stores_[side]; }
    const std::filesystem::path& tree(std::size_t side) const { return trees_[side]; }
    FakeFileSyncEngine& engine() { return engine_; }

    void advance(double seconds) {
        for (const auto& clock : clocks_) {
            clock->advance(seconds);
        }
    }
    /// A write or a removal by one of the running machines, kept when it made a file.
    void write(std::size_t side, const std::string& key, std::optional<std::int64_t> value) {
        if (value) {
            stores_[side]->set(PropertyList(*value), key);
        } else {
            stores_[side]->removeObject(key);
        }
        // In its file at once, so that each write the store makes is weighed, whatever its turn.
        stores_[side]->finishWrites();
        if (const auto made = newestOwn(side, key)) {
            made_[key].insert({made->stamp, made->value});
        }
    }
    /// A write of Z's put in one copy of the folder: stamped `at`, or with no time when `at` is none
    /// (no write then, and nothing to keep).
    void writeAsZ(std::size_t side, const std::string& key, std::int64_t value, double at) {
        // Z's writes of a key are never at one time, as a machine's are not.
        at += static_cast<double>(++zWrites_) * 1e-3;
        const CloudWrite write{{at, "Z"}, PropertyList(value)};
        auto contents = write.fileContents();
        if (!contents) {
            return;
        }
        const auto folder = trees_[side] / "Z";
        std::filesystem::create_directories(folder);
        // A name of its own for each, also for a time no name can hold.
        const std::string name = DirectoryCloudStore::writeFileName(
            key, {SyncStamp::isTime(at) ? at : static_cast<double>(zWrites_), "Z"});
        const auto aside = trees_[side].parent_path() / ".z";
        std::ofstream(aside, std::ios::binary) << *contents;
        std::filesystem::rename(aside, folder / name);
        if (SyncStamp::isTime(at)) {
            made_[key].insert({write.stamp, write.value});
        }
    }
    /// A file of the running machine `owner`'s removed by hand from the copy of `side`.
    void removeFile(std::size_t side, std::size_t owner, std::size_t pick) {
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (std::filesystem::directory_iterator entry(trees_[side] / names_[owner], error), end;
             !error && entry != end; entry.increment(error)) {
            files.push_back(entry->path());
        }
        if (!files.empty()) {
            std::filesystem::remove(files[pick % files.size()], error);
        }
    }
    /// Runs the engine and has both stores read their copies until nothing is left to carry.
    bool settle() {
        for (int round = 0; round < 100; ++round) {
            stores_[0]->synchronize();
            stores_[1]->synchronize();
            if (engine_.run() == 0) {
                stores_[0]->synchronize();
                stores_[1]->synchronize();
                if (engine_.run() == 0) {
                    return true;
                }
            }
        }
        return false;
    }
    /// The value of the newest write of `key`; nothing for a removal or no write.
    std::optional<PropertyList> newest(const std::string& key) const {
        const auto found = made_.find(key);
        return found == made_.end() || found->second.empty() ? std::nullopt : found->second.rbegin()->value;
    }

    /// How often a store answered a key with a write older than one it had answered already, or
    /// with nothing while no removal came after that.
    struct Gaps {
        int older = 0;
        int nothing = 0;
    };
    /// Has each store read its copy and weighs what it answers now against what it answered before.
    /// Every value is written once, so an answer names its write.
    void checkAnswers() {
        for (const std::size_t side : {0u, 1u}) {
            stores_[side]->synchronize();
            for (const std::string& key : storedKeys) {
                const std::optional<PropertyList> answer = stores_[side]->object(key);
                const std::multiset<Made>& made = made_[key];
                const auto given = answered_[side].find(key);
                const bool first = given == answered_[side].end();
                if (!answer && (first || !given->second.value)) {
                    continue;
                }
                // A removal: the first after the write answered last.
                const auto write = std::find_if(made.begin(), made.end(), [&](const Made& each) {
                    return answer ? each.value == answer : !each.value && given->second.stamp < each.stamp;
                });
                if (write == made.end()) {
                    ++gaps_.nothing;
                } else if (!first && write->stamp < given->second.stamp) {
                    ++gaps_.older;
                } else {
                    answered_[side].insert_or_assign(key, *write);
                }
            }
        }
    }
    const Gaps& gaps() const { return gaps_; }

private:
    struct Made {
        SyncStamp stamp;
        std::optional<PropertyList> value;
        bool operator<(const Made& other) const { return stamp < other.stamp; }
    };

    std::optional<Made> newestOwn(std::size_t side, const std::string& key) const {
        std::optional<Made> newest;
        std::error_code error;
        for (std::filesystem::directory_iterator entry(trees_[side] / names_[side], error), end;
             !error && entry != end; entry.increment(error)) {
            const auto bytes = DirectoryCloudStore::keyOfWriteName(entry->path().filename().string()) == key
                                   ? FileIO::readWhole(entry->path())
                                   : std::nullopt;
            const auto write = bytes ? CloudWrite::fromFile(key, names_[side], *bytes) : std::nullopt;
            if (write && (!newest || newest->stamp < write->stamp)) {
                newest = Made{write->stamp, write->value};
            }
        }
        return newest;
    }

    std::array<std::filesystem::path, 2> trees_;
    std::array<std::string, 2> names_{"A", "B"};
    std::array<std::shared_ptr<ManualClock>, 2> clocks_{
        std::make_shared<ManualClock>(AbsoluteTime::fromSecondsSince1970(firstMoment), Uptime{}),
        std::make_shared<ManualClock>(AbsoluteTime::fromSecondsSince1970(firstMoment), Uptime{})};
    std::shared_ptr<ManualMainQueue> queue_ = std::make_shared<ManualMainQueue>();
    std::shared_ptr<CapturingSystemLog> log_ = std::make_shared<CapturingSystemLog>();
    FakeFileSyncEngine engine_;
    std::array<std::shared_ptr<DirectoryCloudStore>, 2> stores_;
    std::map<std::string, std::multiset<Made>> made_;
    std::array<std::map<std::string, Made>, 2> answered_;
    Gaps gaps_;
    int zWrites_ = 0;
};

TEST(DirectoryCloudStoreConvergence, EveryKeyEndsOnItsNewestWriteOnBothMachinesAndNoneGoesBack) {
    constexpr std::array<double, 3> noTimes{-1, std::numeric_limits<double>::quiet_NaN(), SyncStamp::tooLate};
    FakeFileSyncEngine::forEachSeed(16, [&](FakeFileSyncEngine::Conflicts conflicts, std::uint32_t seed,
                                            const std::string& name,
                                            const std::function<std::uint32_t(std::uint32_t)>& below) {
        // B's clock on A's, a minute behind or a aYear ahead.
        const double bAhead = std::array<double, 3>{0, -60, aYear}[seed % 3];
        // Files removed from outside may take any answer back; without them none may.
        const bool outsideDeletions = seed % 2 == 0;
        TemporaryFolder folder;
        TwoTrees trees(folder.path(), conflicts, bAhead);
        std::int64_t values = 0;
        for (int step = 0; step < 60; ++step) {
            const std::string& key = storedKeys[below(storedKeys.size())];
            const std::size_t side = below(2);
            switch (below(8)) {
            case 0:
            case 1:
            case 2:
                trees.write(side, key, ++values);
                break;
            case 3:
                trees.write(side, key, std::nullopt);
                break;
            case 4:
                // Equal times stay: the machines' ids decide.
                trees.advance(below(3));
                break;
            case 5:
                trees.engine().run();
                break;
            case 6:
                if (outsideDeletions) {
                    // Another machine's file, from this machine's copy.
                    trees.removeFile(side, 1 - side, below(8));
                } else {
                    // Stopped half-way.
                    trees.engine().run(below(3));
                }
                break;
            default:
                trees.writeAsZ(side, key, 1000 + ++values,
                               below(2) == 0 ? firstMoment + below(2) * aYear + below(3) : noTimes[below(3)]);
                break;
            }
            trees.checkAnswers();
        }
        if (!outsideDeletions) {
            EXPECT_EQ(trees.gaps().older, 0) << name;
            EXPECT_EQ(trees.gaps().nothing, 0) << name;
        }
        ASSERT_TRUE(trees.settle()) << name;
        for (const std::string& key : storedKeys) {
            EXPECT_EQ(trees.store(0).object(key), trees.newest(key)) << name << ", " << key;
            EXPECT_EQ(trees.store(1).object(key), trees.newest(key)) << name << ", " << key;
        }
        EXPECT_EQ(trees.engine().conflicted(), std::set<std::string>{}) << name;
    });
}

} // namespace
} // namespace kestrova::platform
