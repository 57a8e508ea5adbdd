/*
 * Four threads write 200 numbered lines each into one shared log, and the 800 lines read back must
 * keep every writer's own order. How the lines of different threads interleave is left open.
 */
#include "platform/log/CapturingSystemLog.hpp"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace kestrova::platform {
namespace {

TEST(CapturingSystemLog, KeepsEveryLineFromEveryThreadInEachThreadsOrder) {
    CapturingSystemLog log;
    constexpr int threadCount = 4;
    constexpr int linesPerThread = 200;
    std::vector<std::thread> writers;
    for (int thread = 0; thread < threadCount; ++thread) {
        writers.emplace_back([&log, thread] {
            for (int line = 0; line < linesPerThread; ++line) {
                log.write(std::to_string(thread) + ":" + std::to_string(line));
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }

    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(threadCount * linesPerThread));
    // next holds the line number due from each thread. After "2:0" only "2:1" fits thread 2, so a
    // lost, doubled or swapped line fails.
    std::vector<int> next(threadCount, 0);
    for (const auto& line : lines) {
        const auto colon = line.find(':');
        ASSERT_NE(colon, std::string::npos) << line;
        const int thread = std::stoi(line.substr(0, colon));
        EXPECT_EQ(std::stoi(line.substr(colon + 1)), next.at(thread)++) << line;
    }
}

} // namespace
} // namespace kestrova::platform
