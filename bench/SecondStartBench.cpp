// A second start while a copy runs: from starting the program to its end, having handed over to
// the running copy. Both copies run as the build made them, on Qt's offscreen platform with
// folders of their own.

#include "support/platform/TemporaryFolder.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

/// Starts the program with `folder` for its runtime, settings and state; its id, or -1.
pid_t start(const std::filesystem::path& folder) {
    std::vector<std::string> settings = {
        "QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + (folder / "runtime").string(),
        "XDG_CONFIG_HOME=" + (folder / "config").string(), "XDG_STATE_HOME=" + (folder / "state").string()};
    std::vector<char*> environment;
    for (std::string& setting : settings) {
        environment.push_back(setting.data());
    }
    for (char** inherited = environ; *inherited != nullptr; ++inherited) {
        const std::string_view variable(*inherited);
        if (!variable.starts_with("QT_QPA_PLATFORM=") && !variable.starts_with("XDG_")) {
            environment.push_back(*inherited);
        }
    }
    environment.push_back(nullptr);
    std::string program = KESTROVA_PROGRAM;
    char* arguments[] = {program.data(), nullptr};
    pid_t pid = -1;
    return ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, arguments, environment.data()) == 0 ? pid
                                                                                                      : -1;
}

void SecondStartHandsOver(benchmark::State& state) {
    const kestrova::TemporaryFolder home;
    const std::filesystem::path& folder = home.path();
    std::filesystem::create_directory(folder / "runtime");
    std::filesystem::permissions(folder / "runtime", std::filesystem::perms::owner_all);
    const pid_t first = start(folder);
    // The running copy takes second starts once it listens, which it does before its launch.
    const std::filesystem::path socket =
        folder / "runtime/Kestrova/notify/org.tallowmere.Kestrova.showSettings" / std::to_string(first);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (first > 0 && !std::filesystem::exists(socket) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (!std::filesystem::exists(socket)) {
        state.SkipWithError("the first copy never listened");
    }
    for (auto _ : state) {
        int status = 0;
        const pid_t second = start(folder);
        if (second < 0 || ::waitpid(second, &status, 0) != second || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("the second start did not hand over");
            break;
        }
    }
    if (first > 0) {
        ::kill(first, SIGTERM);
        ::waitpid(first, nullptr, 0);
    }
}

} // namespace

BENCHMARK(SecondStartHandsOver)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
