/*
 * Checks how the command log is appended to, read, trimmed and deleted on disk, mostly with a
 * queue and a clock that move only on request. A test usually seeds the log file with write(),
 * asks the writer for work, calls drain() to run what was queued, and compares the file byte for
 * byte with text built by lineAt() and joined(). Time starts at `now`, so a line's age is its
 * offset from that value plus whatever the clock was advanced. Two tests use real threads instead:
 * one for the writer's own queue, one for two CommandLogFile objects sharing a folder.
 */
#include "engine/log/CommandLogWriter.hpp"

#include "platform/clock/ManualClock.hpp"
#include "platform/clock/SystemClock.hpp"
#include "platform/dispatch/ManualMainQueue.hpp"
#include "platform/dispatch/ManualSerialQueue.hpp"
#include "platform/dispatch/ThreadDispatch.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "support/platform/OtherProgram.hpp"
#include "support/platform/TemporaryFolder.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using platform::AbsoluteTime;
using platform::ManualSerialQueue;

// 2026-01-05T14:03:09Z
constexpr double now = 1'767'621'789;
// In seconds, like `now`, so ages are plain subtraction: now - 30 * day lies exactly thirty days
// before the clock's start.
constexpr double day = 86'400;

/// Queues that run only when the test says so.
class ManualDispatch final : public platform::Dispatch {
public:
    std::shared_ptr<platform::MainQueue> mainQueue() override { return main_; }
    std::shared_ptr<platform::SerialQueue> makeSerialQueue(std::string label,
                                                           platform::QualityOfService qos) override {
        // Keeps the queue made last, so drain() and the label checks see the queue of the latest
        // writer. It is null until a writer has been constructed, so drain() must come after
        // writer().
        queue = std::make_shared<ManualSerialQueue>(std::move(label), qos);
        return queue;
    }

    std::shared_ptr<ManualSerialQueue> queue;

private:
    // drain() does not run this queue; work sent to it would stay pending.
    std::shared_ptr<platform::ManualMainQueue> main_ = std::make_shared<platform::ManualMainQueue>();
};

// Expected text comes from the entry's own serializer, so comparisons check which lines are in the
// file and in what order, not the JSON format. With the default command it equals
// entryAt(time).jsonLine().
std::string lineAt(double time, Command command = Command::archive) {
    return CommandLogEntry::commandLine(command, CommandContext::messageList, time, std::nullopt,
                                        CommandSuccess{})
        .jsonLine();
}

/// A current line with a member the entry does not know, which reading ignores.
std::string withExtra(const std::string& value) {
    // The value goes in unescaped so that a raw byte such as 0xFF reaches the file; a quote or
    // backslash in it would break the JSON. The time is that of `now`, so a trim counts the line
    // as current.
    return R"({"command":"archive","kind":"command","time":"2026-01-05T14:03:09Z","x":")" + value + "\"}";
}

CommandLogEntry entryAt(double time) {
    return CommandLogEntry::commandLine(Command::archive, CommandContext::messageList, time, std::nullopt,
                                        CommandSuccess{});
}

// A missing file reads as an empty string, so tests that care whether the file exists ask
// fs::exists as well.
std::string read(const fs::path& path) {
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // Opening truncates, so the text replaces earlier content. The temporary stream closes at the
    // end of the statement, so the bytes are in the file before the writer looks at it.
    std::ofstream(path, std::ios::binary) << text;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line + "\n";
    }
    return text;
}

// Tests hold the writer as a local, so it is destroyed before the queue, clock and folder it works
// with.
class CommandLogWriterTest : public ::testing::Test {
protected:
    /// Runs the work handed to the writer's queue so far.
    void drain() { dispatch.queue->runPending(); }

    TemporaryFolder scratch;
    // Must stay below scratch: members are initialised in order of declaration, and this one reads
    // scratch.path().
    const fs::path root = scratch.path();
    ManualDispatch dispatch;
    std::shared_ptr<platform::ManualClock> clock =
        std::make_shared<platform::ManualClock>(AbsoluteTime::fromSecondsSince1970(now), platform::Uptime{});
    std::shared_ptr<platform::CapturingSystemLog> systemLog =
        std::make_shared<platform::CapturingSystemLog>();
    std::unique_ptr<CommandLogWriter> writer() {
        return std::make_unique<CommandLogWriter>(root / "state" / "Kestrova", dispatch, clock, systemLog);
    }
};

TEST_F(CommandLogWriterTest, FirstAppendMakesTheFolderAndOneLine) {
    const auto log = writer();
    EXPECT_EQ(dispatch.queue->label(), "Kestrova.commandLog");
    EXPECT_EQ(dispatch.queue->qualityOfService(), platform::QualityOfService::utility);
    EXPECT_EQ(log->fileURL(), root / "state" / "Kestrova" / "commands.jsonl");
    EXPECT_FALSE(fs::exists(log->directory())) << "making the writer touches no file";

    log->append(entryAt(now));
    EXPECT_FALSE(fs::exists(log->fileURL())) << "the caller does not wait for the disk";
    drain();
    EXPECT_EQ(read(log->fileURL()), lineAt(now) + "\n");
    EXPECT_EQ(log->contents(), lineAt(now) + "\n");
    EXPECT_TRUE(systemLog->lines().empty());
}

TEST_F(CommandLogWriterTest, ALineCutShortSpoilsNoOtherLine) {
    const auto log = writer();
    // The text stops inside a value and has no line feed. If the append did not put one in first,
    // the new line would be glued to the torn one and both would be unreadable.
    const std::string torn = R"({"command":"archive","kind":"comm)";
    write(log->fileURL(), lineAt(now - 10) + "\n" + torn);
    log->append(entryAt(now));
    drain();
    EXPECT_EQ(read(log->fileURL()), lineAt(now - 10) + "\n" + torn + "\n" + lineAt(now) + "\n");

    // The append left the torn text in place; it is the trim that drops it, as a line that cannot
    // be read.
    log->trim();
    drain();
    EXPECT_EQ(read(log->fileURL()), joined({lineAt(now - 10), lineAt(now)}));
}

// One trim must turn a file holding exactly `before` into exactly `after`, byte for byte.
struct TrimCase {
    std::string name;
    std::string before;
    std::string after;
};

TEST_F(CommandLogWriterTest, TrimKeepsRecentReadableLinesUpToTheLimit) {
    std::vector<std::string> full;
    // Times run from now - 5001 to now - 1, oldest first and all well within thirty days, so only
    // the count can make a line go. The file is one line over the limit, and the line at now -
    // 5001 is the one to go.
    for (int index = 0; index < 5001; ++index) {
        full.push_back(lineAt(now - 5001 + index));
    }
    const std::vector<std::string> lastFiveThousand(full.begin() + 1, full.end());
    // The age limit is inclusive: a line of exactly 30 * day stays, one a second older goes. Blank
    // lines alone cause no rewrite, but once another line is dropped the rewrite leaves them out
    // too. A 0xFF byte is judged by what it hits: inside the command it makes the line unreadable,
    // so the line goes; inside an ignored member the line stays, and the rewrite stores the byte
    // as EF BF BD, the UTF-8 form of U+FFFD.
    const std::vector<TrimCase> cases{
        {"blank lines among current ones stay", "\n" + lineAt(now) + "\n\n" + lineAt(now - 1) + "\n\n",
         "\n" + lineAt(now) + "\n\n" + lineAt(now - 1) + "\n\n"},
        {"no final line feed stays", lineAt(now), lineAt(now)},
        {"exactly thirty days old stays", joined({lineAt(now - 30 * day), lineAt(now)}),
         joined({lineAt(now - 30 * day), lineAt(now)})},
        {"older goes", joined({lineAt(now - 30 * day - 1), lineAt(now)}), joined({lineAt(now)})},
        {"every line old leaves no byte", joined({lineAt(now - 40 * day), lineAt(now - 31 * day)}), ""},
        {"undecodable and blank lines go", "\n" + lineAt(now - 2) + "\n{}\nnot json\n\n" + lineAt(now) + "\n",
         joined({lineAt(now - 2), lineAt(now)})},
        {"a byte that is not UTF-8 spoils only its line",
         joined({lineAt(now - 2),
                 R"({"command":"arch)"
                 "\xff"
                 R"(ive","kind":"command","time":"2026-01-05T14:03:09Z"})",
                 lineAt(now)}),
         joined({lineAt(now - 2), lineAt(now)})},
        {"a line that still reads with a replaced byte stops no trim",
         joined({lineAt(now - 31 * day), withExtra("\xff"), lineAt(now)}),
         joined({withExtra("\xef\xbf\xbd"), lineAt(now)})},
        {"the last 5,000 stay", joined(full), joined(lastFiveThousand)},
    };
    // One writer serves all the cases, so each trim has to go by the file's present content, not
    // by what it read in the case before.
    const auto log = writer();
    for (const auto& [name, before, after] : cases) {
        write(log->fileURL(), before);
        log->trim();
        drain();
        EXPECT_EQ(read(log->fileURL()), after) << name;
    }
}

TEST_F(CommandLogWriterTest, TrimThatDropsNothingLeavesTheFileAlone) {
    const auto log = writer();
    // A rewrite would drop these blank lines, so the content check reveals one even if both
    // timestamps came out equal.
    write(log->fileURL(), "\n" + lineAt(now) + "\n\n");
    const auto modified = fs::last_write_time(log->fileURL());
    log->trim();
    drain();
    EXPECT_EQ(fs::last_write_time(log->fileURL()), modified);
    EXPECT_EQ(read(log->fileURL()), "\n" + lineAt(now) + "\n\n");

    write(log->fileURL(), "junk\n" + lineAt(now) + "\n");
    // A newly created file gets a mode of its own, so a rewrite has to carry this one over.
    fs::permissions(log->fileURL(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    log->trim();
    drain();
    EXPECT_EQ(read(log->fileURL()), lineAt(now) + "\n");
    EXPECT_EQ(fs::status(log->fileURL()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
        << "a rewrite keeps the file's permissions";
    EXPECT_EQ(std::distance(fs::directory_iterator(log->directory()), fs::directory_iterator()), 2)
        << "no temporary file is left beside the log and its lock file";
}

TEST_F(CommandLogWriterTest, TrimTakesTheTimeWhenItRuns) {
    const auto log = writer();
    write(log->fileURL(), joined({lineAt(now - 30 * day), lineAt(now)}));
    log->trim();
    // At the call the older line is exactly thirty days old and would stay. When the queue runs,
    // its age is 30 * 86,400 + 1 = 2,592,001 seconds, so it goes.
    clock->advance(1);
    drain();
    EXPECT_EQ(read(log->fileURL()), joined({lineAt(now)}));
}

TEST_F(CommandLogWriterTest, ALineAnEarlierTrimReadStillAgesOut) {
    const auto log = writer();
    write(log->fileURL(), joined({lineAt(now - 30 * day), lineAt(now)}));
    log->trim();
    drain();
    ASSERT_EQ(read(log->fileURL()), joined({lineAt(now - 30 * day), lineAt(now)}));
    // The file is unchanged since the first trim; only the clock has moved. A verdict remembered
    // from the first read would wrongly keep the line.
    clock->advance(1);
    log->trim();
    drain();
    EXPECT_EQ(read(log->fileURL()), joined({lineAt(now)}));
}

TEST_F(CommandLogWriterTest, EveryTwoHundredFiftiethAcceptedAppendTrims) {
    const auto log = writer();
    write(log->fileURL(), "junk\n");
    int accepted = 0;
    // Every third append is refused (index 2, 5, 8 and so on). 124 full rounds accept 248, and
    // index 372 brings the 249th, after 373 calls in all. The counter has to follow accepted
    // appends, not calls.
    for (int index = 0; accepted < 249; ++index) {
        log->setEnabled(index % 3 != 2);
        if (log->isEnabled()) {
            ++accepted;
        }
        log->append(entryAt(now));
    }
    EXPECT_EQ(log->appendsSinceTrim(), 249);
    drain();
    // The junk line is a marker: a trim would drop it, so its presence shows that none has run.
    EXPECT_EQ(read(log->fileURL()).substr(0, 5), "junk\n");

    log->setEnabled(false);
    log->append(entryAt(now));
    EXPECT_EQ(log->appendsSinceTrim(), 249) << "an append while off counts nothing";
    EXPECT_EQ(dispatch.queue->pendingCount(), 0u);

    log->setEnabled(true);
    log->append(entryAt(now));
    // The count goes back to zero at the call itself, before the queue has run the trim.
    EXPECT_EQ(log->appendsSinceTrim(), 0);
    EXPECT_EQ(dispatch.queue->pendingCount(), 1u) << "the line and the trim are one work item";
    drain();
    std::vector<std::string> expected(250, lineAt(now));
    EXPECT_EQ(read(log->fileURL()), joined(expected));

    log->append(entryAt(now));
    EXPECT_EQ(log->appendsSinceTrim(), 1);
}

TEST_F(CommandLogWriterTest, DeleteRemovesTheFileAndTheNextAppendStartsAnew) {
    const auto log = writer();
    // Neither the folder nor the file exists yet, so this delete has nothing to remove.
    log->deleteFile();
    log->append(entryAt(now - 1));
    // No drain() is needed: the delete first runs the append queued before it and is finished on
    // return. contents() below works the same way.
    log->deleteFile();
    EXPECT_FALSE(fs::exists(log->fileURL())) << "the delete ran after the earlier append";
    EXPECT_TRUE(fs::is_directory(log->directory()));
    EXPECT_EQ(log->contents(), "");

    log->append(entryAt(now));
    EXPECT_EQ(log->contents(), lineAt(now) + "\n");
}

TEST_F(CommandLogWriterTest, AFailedWriteIsToldToTheSystemLogOnceUntilALineGoesInAgain) {
    const auto log = writer();
    // A folder under the log's name makes opening fail for every user, while file permissions
    // would not stop a privileged one.
    fs::create_directories(log->fileURL());
    log->append(entryAt(now));
    log->append(entryAt(now));
    drain();
    EXPECT_EQ(systemLog->lines(),
              std::vector<std::string>{"Kestrova: Command Log write failed: Is a directory"})
        << "a file that cannot be opened is told once, not per line";
    // The trim cannot use a folder either. The last check of the system log shows that it adds no
    // message of its own.
    log->trim();
    drain();
    EXPECT_EQ(log->contents(), "");

    fs::remove(log->fileURL());
    log->append(entryAt(now));
    drain();
    EXPECT_EQ(log->contents(), lineAt(now) + "\n");
    fs::remove(log->fileURL());
    // Opening /dev/full succeeds and writing to it fails, so this failure comes from the write,
    // where the first came from the open.
    fs::create_symlink("/dev/full", log->fileURL());
    log->append(entryAt(now));
    log->append(entryAt(now));
    drain();
    EXPECT_EQ(systemLog->lines(),
              (std::vector<std::string>{"Kestrova: Command Log write failed: Is a directory",
                                        "Kestrova: Command Log write failed: No space left on device"}))
        << "a line that went in between tells the next failure again";
}

TEST(CommandLogWriterThreadTest, ContentsSeesEveryEarlierAppend) {
    const TemporaryFolder folder;
    const fs::path& root = folder.path();
    platform::ThreadDispatch dispatch;
    std::vector<std::string> expected;
    {
        CommandLogWriter log(root, dispatch, std::make_shared<platform::SystemClock>(),
                             std::make_shared<platform::CapturingSystemLog>());
        // Real time is needed because the writer judges ages by the system clock. The 250th append
        // also trims, and lines at most about five minutes old all survive it.
        const double time = platform::SystemClock().wallDate();
        for (int index = 0; index < 300; ++index) {
            log.append(entryAt(time - index));
            expected.push_back(lineAt(time - index));
        }
        EXPECT_EQ(log.contents(), joined(expected));
        // This line may still be queued when the block ends, so the writer's destructor has to
        // finish the work before the file is read below.
        log.append(entryAt(time));
        expected.push_back(lineAt(time));
    }
    EXPECT_EQ(read(root / "commands.jsonl"), joined(expected)) << "the queue drains when the writer goes";
}

TEST_F(CommandLogWriterTest, TemporaryFilesOfTrimsACrashCutShortAreRemovedOnTheQueueAtStart) {
    const fs::path folder = root / "state" / "Kestrova";
    // Six characters follow the last dot. The names in `kept` have a seventh character, another
    // base name or no suffix, so matching by prefix alone would remove too much.
    const fs::path leftover = folder / ".commands.jsonl.a1B2c3";
    const std::vector<fs::path> kept{folder / "commands.jsonl", folder / ".commands.jsonl.a1B2c3d",
                                     folder / ".other.jsonl.a1B2c3"};
    for (const fs::path& path : kept) {
        write(path, lineAt(now) + "\n");
    }
    write(leftover, lineAt(now) + "\n");

    const auto log = writer();
    EXPECT_TRUE(fs::exists(leftover)) << "the caller does not wait for the disk";
    drain();

    EXPECT_FALSE(fs::exists(leftover));
    for (const fs::path& path : kept) {
        EXPECT_EQ(read(path), lineAt(now) + "\n") << path;
    }
}

TEST_F(CommandLogWriterTest, ALockAnotherWriterKeepsDropsTheLineWithAReportAndSkipsTheTrim) {
    const auto log = writer();
    // At forty days old this line would go in any trim, so finding it afterwards shows that the
    // trim was skipped.
    const std::string old = lineAt(now - 40 * day) + "\n";
    write(log->fileURL(), old);
    // The seeding above also made the folder the lock file lives in. The holder stays in scope
    // until after drain(), so the lock is held while the queued work runs.
    const auto holder = OtherProgram::holdingLock(log->directory() / CommandLogFile::lockFileName);
    ASSERT_NE(holder, nullptr);

    log->append(entryAt(now));
    log->trim();
    drain();

    EXPECT_EQ(read(log->fileURL()), old);
    EXPECT_EQ(
        systemLog->lines(),
        std::vector<std::string>{"Kestrova: Command Log write failed: Resource temporarily unavailable"});
}

TEST(CommandLogFileTest, TwoWritersOnOneFolderKeepEveryLineThroughEachOthersTrims) {
    TemporaryFolder folder;
    constexpr int linesEach = 200;
    // Each writer's trims have something to drop, so every one of them rewrites the file.
    const std::string unreadable = "not a line\n";
    // On a busy machine one writer may hold the lock longer than the other waits: that line is
    // dropped and reported, never lost silently.
    std::shared_ptr<platform::CapturingSystemLog> reports[2] = {
        std::make_shared<platform::CapturingSystemLog>(), std::make_shared<platform::CapturingSystemLog>()};
    // Counted per line written, as the unreadable lines' appends may be dropped and reported too.
    std::size_t dropped[2] = {0, 0};
    // Each thread uses its own index, and with it its own report log, counter and list. Only the
    // folder is shared.
    auto writeLines = [&](int writer, std::vector<std::string>& written) {
        const CommandLogFile file(folder.path(), reports[writer]);
        for (int index = 0; index < linesEach; ++index) {
            // Writer 0 covers now to now - 199 and writer 1 now - 200 to now - 399, so all 400
            // lines differ and stay within both trim limits.
            written.push_back(lineAt(now - writer * linesEach - index));
            const std::size_t reportedBefore = reports[writer]->lines().size();
            file.append(written.back() + "\n");
            dropped[writer] += reports[writer]->lines().size() - reportedBefore;
            if (index % 10 == 0) {
                file.append(unreadable);
                file.trim(now);
            }
        }
    };
    std::vector<std::string> first;
    std::vector<std::string> second;
    std::thread one([&] { writeLines(0, first); });
    std::thread two([&] { writeLines(1, second); });
    one.join();
    two.join();

    std::vector<std::string> kept;
    std::istringstream text(read(folder.path() / CommandLogFile::fileName));
    for (std::string line; std::getline(text, line);) {
        if (line + "\n" != unreadable) {
            kept.push_back(line);
        }
    }
    std::vector<std::string> expected = first;
    expected.insert(expected.end(), second.begin(), second.end());
    // std::ranges::includes needs both ranges sorted. It counts duplicates, so a line that ended
    // up in the file twice would fail the check; the sum after it catches lines that vanished
    // without a report.
    std::ranges::sort(kept);
    std::ranges::sort(expected);
    EXPECT_TRUE(std::ranges::includes(expected, kept));
    EXPECT_EQ(kept.size() + dropped[0] + dropped[1], expected.size());
}

} // namespace
} // namespace kestrova
