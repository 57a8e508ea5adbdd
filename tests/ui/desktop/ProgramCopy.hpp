#pragma once

// The program as the build made it, in its bundle, started as a process of its own on the
// offscreen platform, with the user's folders (runtime, settings, state, data) below a home of the
// test's own.

#include "ui/desktop/StartingCopy.hpp"
#include "ui/ports/LocalNotificationCenter.hpp"

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <filesystem>
#include <functional>

namespace kestrova::uitest {

/// How a copy is started, when not as the build made it.
struct ProgramStart {
    /// The program file; the one in the build's bundle when empty.
    QString program;
    /// Runs in the new process before the program does, as a shell's or `nohup`'s set-up does.
    std::function<void()> inChild;
};

struct ProgramCopy {
    /// Milliseconds a copy asked to end is given: one asked right after it started ends once its
    /// launch is through, which on a busy machine takes longer than a wait's default half minute.
    static constexpr int endPatience = 120'000;
    /// The program's settings domain, the bundle's identifier.
    static constexpr const char* domain = "org.tallowmere.Kestrova";

    /// `data` is the data folder, which holds the cloud folder; `home`'s own when not given.
    explicit ProgramCopy(const std::filesystem::path& home, const QStringList& arguments = {},
                         const std::filesystem::path& data = {})
        : ProgramCopy(environment(home, data), arguments) {}
    ProgramCopy(const QProcessEnvironment& environment, const QStringList& arguments,
                const ProgramStart& start = {}) {
        process.setProcessEnvironment(environment);
        if (start.inChild) {
            process.setChildProcessModifier(start.inChild);
        }
        process.start(start.program.isEmpty() ? bundledProgram() : start.program, arguments);
    }
    /// The program in the build's bundle: the tests run from their folder in the build folder,
    /// beside it.
    static QString bundledProgram() {
        return QCoreApplication::applicationDirPath() + "/../Kestrova.app/kestrova";
    }
    /// What a copy in `home` starts with; it makes the runtime folder.
    static QProcessEnvironment environment(const std::filesystem::path& home,
                                           const std::filesystem::path& data = {}) {
        // A private runtime folder, as the user's is.
        std::filesystem::create_directories(home / "runtime");
        std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        const auto folder = [](const std::filesystem::path& path) {
            return QString::fromStdString(path.string());
        };
        environment.insert("XDG_RUNTIME_DIR", folder(home / "runtime"));
        environment.insert("XDG_CONFIG_HOME", folder(home / "config"));
        environment.insert("XDG_STATE_HOME", folder(home / "state"));
        environment.insert("XDG_DATA_HOME", folder(data.empty() ? home / "data" : data));
        return environment;
    }
    /// Asked to end as the system asks, the copy removes the folder it wrote the simulated Mail's
    /// bundle in, which a killed copy leaves in the temporary folder; one that does not end is killed.
    ~ProgramCopy() {
        process.terminate();
        if (!process.waitForFinished(endPatience)) {
            process.kill();
            process.waitForFinished();
        }
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    /// Removes the folders in the temporary folder where the copies with the runtime folder
    /// `runtime` kept the sockets whose paths would not fit in it.
    static void removeShortSocketFolders(const std::filesystem::path& runtime) {
        for (const std::string& name : ui::StartingCopy::listenedNames({.identifier = domain})) {
            const std::filesystem::path own = runtime / "Kestrova/notify" / name;
            if (const auto folder = ui::LocalNotificationCenter::socketFolder(own.parent_path(), name);
                folder != own) {
                std::filesystem::remove_all(folder);
            }
        }
    }

    /// Where the copy keeps its settings, below `home`.
    static std::filesystem::path settingsFolder(const std::filesystem::path& home) {
        return home / "config" / "Kestrova";
    }
    /// Where the copy in `home` with the process id `pid` listens for a second start, as the
    /// bundle's info file names it: in a short folder of its own when the path below `home` would
    /// not fit a socket, as in a long temporary folder.
    static std::filesystem::path secondStartSocket(const std::filesystem::path& home, qint64 pid) {
        return ui::LocalNotificationCenter::socketFolder(home / "runtime/Kestrova/notify",
                                                         std::string(domain) + ".showSettings") /
               std::to_string(pid);
    }
    /// Where it writes its Command Log, below `home`.
    static std::filesystem::path commandLog(const std::filesystem::path& home) {
        return home / "state" / "Kestrova" / "commands.jsonl";
    }

    QProcess process;
};

} // namespace kestrova::uitest
