// Cost of the Command Log at its size limit: what an append costs the caller, what writing the line
// costs the queue, and the two trims (one that drops nothing, one that drops a line).

#include "engine/log/CommandLogWriter.hpp"
#include "platform/clock/ManualClock.hpp"
#include "platform/dispatch/ManualMainQueue.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kestrova {
namespace {

namespace fs = std::filesystem;

// 2026-01-05T14:03:09Z
constexpr double now = 1'767'621'789;

/// A queue that drops its work, so that only the caller's side of an append is measured.
class DiscardingQueue final : public platform::SerialQueue {
public:
    const std::string& label() const override { return label_; }
    platform::QualityOfService qualityOfService() const override {
        return platform::QualityOfService::utility;
    }
    // The work is destroyed when this returns, so building and freeing it still counts as part of
    // the caller's cost. DoNotOptimize keeps the compiler from removing that.
    void async(Work work) override { benchmark::DoNotOptimize(work); }
    void asyncAfter(Duration, Work work) override { benchmark::DoNotOptimize(work); }
    // Runs the work at once on the calling thread, because a caller of sync expects it to be
    // finished on return.
    void sync(Work work) override { work(); }

private:
    std::string label_{"discarding"};
};

// Hands out a new DiscardingQueue for each request and ignores the label and quality of service
// asked for. The main queue is a manual one, and no benchmark here runs it.
class DiscardingDispatch final : public platform::Dispatch {
public:
    std::shared_ptr<platform::MainQueue> mainQueue() override { return main_; }
    std::shared_ptr<platform::SerialQueue> makeSerialQueue(std::string, platform::QualityOfService) override {
        return std::make_shared<DiscardingQueue>();
    }

private:
    std::shared_ptr<platform::ManualMainQueue> main_ = std::make_shared<platform::ManualMainQueue>();
};

/// A mix like a real log: a session line now and then, mostly Commands, some failed.
CommandLogEntry realisticEntry(int index, double time) {
    // Tested first, so index 0 gives a session line even though it is also a multiple of 17.
    if (index % 100 == 0) {
        return CommandLogEntry::sessionLine(
            time, LogToken<VersionKind>::make("1.4 (88)"), LogToken<VersionKind>::make("15.2 (24C101)"),
            LogToken<VersionKind>::make("16.0 (3826.300.87)"), LogToken<LanguageCodeKind>::make("en"),
            BaseKeymap::gmail, LogToken<LayoutIDKind>::make("com.apple.keylayout.US"));
    }
    const Command commands[] = {Command::archive, Command::reply, Command::forward};
    // Index 1, which both append benchmarks use, gives 1 % 3 = 1: a reply without a failure. Index
    // 17 gives 17 % 3 = 2: a forward that failed. The index must not be negative, or the subscript
    // would be too.
    const auto command = commands[index % 3];
    std::optional<CommandFailure> failure;
    if (index % 17 == 0) {
        failure = CommandFailure{FailureReason::menuItemMissing, "Mail.menuBar.messageMenu.archive"};
    }
    return CommandLogEntry::commandLine(command, CommandContext::messageList, time, failure,
                                        CommandSuccess{});
}

/// The text of a full log: `count` current lines, oldest first.
std::string fullLog(int count) {
    std::string text;
    for (int index = 0; index < count; ++index) {
        // Times rise by one second per line and end just before `now`: a count of 3 gives now - 3,
        // now - 2 and now - 1.
        text += realisticEntry(index, now - count + index).jsonLine() + "\n";
    }
    return text;
}

void writeLog(const fs::path& path, const std::string& text) {
    platform::FileIO::replaceAtomically(path, text);
}

void BM_CommandLogAppendCaller(benchmark::State& state) {
    TemporaryFolder folder;
    DiscardingDispatch dispatch;
    // Declared after the folder and the dispatch, so it is destroyed before both of them.
    CommandLogWriter writer(
        folder.path(), dispatch,
        std::make_shared<platform::ManualClock>(AbsoluteTime::fromSecondsSince1970(now), Uptime{}),
        std::make_shared<platform::CapturingSystemLog>());
    const CommandLogEntry entry = realisticEntry(1, now);
    for (auto _ : state) {
        writer.append(entry);
    }
}
BENCHMARK(BM_CommandLogAppendCaller);

void BM_CommandLogAppendWrite(benchmark::State& state) {
    TemporaryFolder folder;
    const CommandLogFile file(folder.path(), std::make_shared<platform::CapturingSystemLog>());
    // The file starts at the line limit. The loop calls no trim and never restores the file, so it
    // measures appending to a log that is already full.
    writeLog(file.path(), fullLog(static_cast<int>(CommandLog::maxLines)));
    const std::string line = realisticEntry(1, now).jsonLine() + "\n";
    for (auto _ : state) {
        file.append(line);
    }
}
BENCHMARK(BM_CommandLogAppendWrite);

void BM_CommandLogTrimDropsNothing(benchmark::State& state) {
    TemporaryFolder folder;
    const CommandLogFile file(folder.path(), std::make_shared<platform::CapturingSystemLog>());
    // Exactly the limit, with every line dated before `now`. Nothing is dropped, so each iteration
    // finds the same file and no reset is needed. One CommandLogFile serves all iterations, unlike
    // in the launch case.
    writeLog(file.path(), fullLog(static_cast<int>(CommandLog::maxLines)));
    for (auto _ : state) {
        file.trim(now);
    }
}
BENCHMARK(BM_CommandLogTrimDropsNothing)->Unit(benchmark::kMillisecond);

/// The trim at launch, which has read no line before.
void BM_CommandLogTrimAtLaunch(benchmark::State& state) {
    TemporaryFolder folder;
    // The path is put together by hand because no CommandLogFile exists yet at this point.
    writeLog(folder.path() / CommandLogFile::fileName, fullLog(static_cast<int>(CommandLog::maxLines)));
    for (auto _ : state) {
        // Made anew in each iteration so that nothing learned by an earlier trim carries over. Its
        // construction is therefore timed together with the trim.
        const CommandLogFile file(folder.path(), std::make_shared<platform::CapturingSystemLog>());
        file.trim(now);
    }
}
BENCHMARK(BM_CommandLogTrimAtLaunch)->Unit(benchmark::kMillisecond);

void BM_CommandLogTrimDropsOneLine(benchmark::State& state) {
    TemporaryFolder folder;
    const CommandLogFile file(folder.path(), std::make_shared<platform::CapturingSystemLog>());
    // One line above the limit, built once because only writing it has to be repeated.
    const std::string overFull = fullLog(static_cast<int>(CommandLog::maxLines) + 1);
    for (auto _ : state) {
        state.PauseTiming();
        // The previous trim shortened the file. Without this rewrite, later iterations would time
        // the trim that drops nothing. The timer is paused so that the write itself does not
        // count.
        writeLog(file.path(), overFull);
        state.ResumeTiming();
        file.trim(now);
    }
}
BENCHMARK(BM_CommandLogTrimDropsOneLine)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace kestrova
