#pragma once

// The program as the build made it, in its bundle, started as a process of its own on the
// offscreen platform, with the user's folders (runtime, settings, state, data) below a home of the
// test's own.

#include <QCoreApplication>
#include <QProcess>
#include <QStringList>
#include <filesystem>

namespace kestrova::uitest {

struct ProgramCopy {
    /// The program's settings domain, the bundle's identifier.
    static constexpr const char* domain = "org.tallowmere.Kestrova";

    /// `data` is the data folder, which holds the cloud folder; `home`'s own when not given.
    explicit ProgramCopy(const std::filesystem::path& home, const QStringList& arguments = {},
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
        process.setProcessEnvironment(environment);
        // The tests run from their folder in the build folder, beside the program's bundle.
        process.start(QCoreApplication::applicationDirPath() + "/../Kestrova.app/kestrova", arguments);
    }
    ~ProgramCopy() {
        process.kill();
        process.waitForFinished();
    }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    /// Where the copy keeps its settings, below `home`.
    static std::filesystem::path settingsFolder(const std::filesystem::path& home) {
        return home / "config" / "Kestrova";
    }
    /// Where it writes its Command Log, below `home`.
    static std::filesystem::path commandLog(const std::filesystem::path& home) {
        return home / "state" / "Kestrova" / "commands.jsonl";
    }

    QProcess process;
};

} // namespace kestrova::uitest
