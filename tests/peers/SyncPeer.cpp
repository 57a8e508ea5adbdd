// One machine of the two-process sync test: the real sync service over file-backed defaults in a
// folder of its own and the shared cloud folder. It makes the edits it is given once sync is on,
// then runs until it is stopped, writing what it holds to its state file whenever that changes.
// Edits for later go into `<state file>.edits`, one a line: it makes them and removes the file.
//
//   kestrova_sync_peer <defaults folder> <cloud folder> <state file> [edit...]
//   KESTROVA_SYNC_PEER_MACHINE_ID=<file>: the file it reads the system's machine id from, so that
//   peers on one host stand for machines of their own (else the system's own files)
//   edits: keymap=<keymap> | snippet=<name> | quickFile=<id>:<mailbox>

#include "engine/identity/MacIdentity.hpp"
#include "engine/settings/SettingsStore.hpp"
#include "engine/snippets/SnippetStore.hpp"
#include "engine/sync/SettingsSync.hpp"
#include "platform/clock/SystemClock.hpp"
#include "platform/cloud/DirectoryCloudStore.hpp"
#include "platform/defaults/FileUserDefaults.hpp"
#include "platform/dispatch/RunLoopMainQueue.hpp"
#include "platform/files/FileIO.hpp"
#include "platform/log/CapturingSystemLog.hpp"
#include "platform/system/MachineUser.hpp"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fmt/format.h>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/prctl.h>
#include <system_error>
#include <vector>

namespace kestrova {
namespace {

std::string stateText(const KestrovaSettings& settings, const SnippetLibrary& library) {
    std::vector<std::string> names;
    for (const Snippet& snippet : library.snippets) {
        names.push_back(snippet.name);
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> quickFiles;
    for (const QuickFile& quickFile : settings.quickFiles) {
        quickFiles.push_back(quickFile.id + ":" + quickFile.mailbox.front());
    }
    std::sort(quickFiles.begin(), quickFiles.end());
    return fmt::format("keymap={}\nsnippets={}\nquickFiles={}\n", rawValue(settings.keymap),
                       fmt::join(names, ","), fmt::join(quickFiles, ","));
}

void edit(std::string_view text, SettingsStore& settings, SnippetStore& snippets,
          platform::UserDefaults& defaults, const platform::Clock& clock) {
    const auto equals = text.find('=');
    const std::string_view kind = text.substr(0, equals);
    const std::string value(text.substr(equals + 1));
    if (kind == "keymap") {
        settings.update(
            [&](KestrovaSettings& record) { record.keymap = fromRawValue<BaseKeymap>(value).value(); });
    } else if (kind == "snippet") {
        snippets.rename(snippets.add().id, value);
    } else if (kind == "quickFile") {
        // Stamped as the Settings window stamps a filing shortcut: an edit after the one it replaces,
        // and none when it changes nothing.
        const std::string id = value.substr(0, value.find(':'));
        const std::vector<QuickFile> held = settings.current().quickFiles;
        const auto stored = std::find_if(held.begin(), held.end(),
                                         [&id](const QuickFile& quickFile) { return quickFile.id == id; });
        const bool isNew = stored == held.end();
        QuickFile edited = isNew ? QuickFile{.id = id,
                                             .mailbox = {},
                                             .mode = QuickFileMode::move,
                                             .marksRead = false,
                                             .flag = std::nullopt,
                                             .key = KeyBinding::key(id.substr(id.size() - 1)),
                                             .created = 0,
                                             .stamp = {}}
                                 : *stored;
        edited.mailbox = {value.substr(value.find(':') + 1)};
        if (!isNew && edited.sameContent(*stored)) {
            return;
        }
        edited.stamp = MacIdentity::stamp(isNew ? nullptr : &stored->stamp, clock.wallDate(), defaults);
        if (isNew) {
            edited.created = edited.stamp.at;
        }
        settings.update([&edited](KestrovaSettings& record) { record.putQuickFile(edited); });
    }
}

} // namespace
} // namespace kestrova

int main(int argc, char** argv) {
    using namespace kestrova;
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <defaults folder> <cloud folder> <state file> [edit...]\n", argv[0]);
        return 2;
    }
    // Ends with the test that started it, however that ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const std::filesystem::path stateFile = argv[3];
    const auto mainQueue = std::make_shared<platform::RunLoopMainQueue>();
    const auto clock = std::make_shared<platform::SystemClock>();
    const auto log = std::make_shared<platform::CapturingSystemLog>();
    const auto defaults = std::make_shared<platform::FileUserDefaults>(argv[1], "Kestrova", log);
    const std::filesystem::path cloudFolder = argv[2];
    // As the program does at start, before anything reads the id.
    if (const char* machineFile = std::getenv("KESTROVA_SYNC_PEER_MACHINE_ID")) {
        MacIdentity::bindToMachine(*defaults, platform::LinuxMachineUser({machineFile}), *log, cloudFolder);
    } else {
        MacIdentity::bindToMachine(*defaults, platform::LinuxMachineUser(), *log, cloudFolder);
    }
    defaults->setValue("KestrovaICloudSync", true);
    const auto settings = SettingsStore::make(defaults, mainQueue);
    const auto snippets = SnippetStore::make(defaults, clock, mainQueue, MacIdentity::newID);
    const auto sync = SettingsSync::make(
        settings, defaults, clock, mainQueue, true, snippets,
        [&] {
            return platform::DirectoryCloudStore::make(cloudFolder, MacIdentity::macID(*defaults), clock,
                                                       mainQueue, log, SettingsSync::keyRank,
                                                       SettingsSync::holdsValue);
        },
        log);
    settings->setOnChange([&](const KestrovaSettings& record) { sync->settingsChanged(record); });
    sync->start();
    for (int index = 4; index < argc; ++index) {
        edit(argv[index], *settings, *snippets, *defaults, *clock);
    }
    std::string written;
    const std::filesystem::path editsFile = stateFile.string() + ".edits";
    const auto timer = mainQueue->scheduleRepeating(Duration::seconds(0.05), Duration::seconds(0), [&] {
        if (const auto edits = platform::FileIO::readWhole(editsFile)) {
            std::error_code ignored;
            std::filesystem::remove(editsFile, ignored);
            std::istringstream lines(*edits);
            for (std::string line; std::getline(lines, line);) {
                edit(line, *settings, *snippets, *defaults, *clock);
            }
        }
        const std::string state = stateText(settings->current(), snippets->library());
        if (state != written && !platform::FileIO::replaceAtomically(stateFile, state)) {
            written = state;
        }
    });
    mainQueue->run();
    return 0;
}
