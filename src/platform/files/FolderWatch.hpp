#pragma once

// Notices, on a background thread, when entries of one folder are written, replaced or removed by
// any process, and when the folder itself is removed or made again; the watch then moves to the new
// folder. When events were lost or the folder was replaced, the handler is told to read everything
// again. It may watch the entries of the folders in the folder too, one level down. Nothing it is told ever
// ends the thread: a handler that throws is reported and the watch goes on.

#include "platform/files/FileIO.hpp"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace kestrova::platform {

class FolderWatch {
public:
    /// The names of the entries that changed in one batch, in the order noticed and each once; or
    /// `rescan` when the whole folder must be read again.
    using Handler = std::function<void(const std::vector<std::string>& names, bool rescan)>;
    /// Told why changes are not, or no longer, noticed.
    using Report = std::function<void(const std::string& message)>;
    /// What is watched: the folder's entries, or those and the entries of every folder in it (never
    /// through a link), named "<folder>/<entry>"; a folder in it that appears, goes or is renamed
    /// has the whole read again.
    enum class Depth { entries, subfolderEntries };

    /// Notices changes from now on, and tells the handler once `start` has run, so that the owner
    /// can read the folder in between without missing a change or racing the handler.
    /// `description` names what is watched in the reports.
    FolderWatch(std::filesystem::path folder, std::string description, Handler handler, Report report,
                Depth depth = Depth::entries);
    void start();
    /// Stops the thread and waits for it.
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

private:
    void watchFolder();
    void run();
    /// Reads the pending events into one batch; answers whether everything must be read again.
    bool readEvents(std::vector<std::string>& names);

    std::filesystem::path folder_;
    std::string description_;
    Handler handler_;
    Report report_;
    Depth depth_;
    FileDescriptor inotifyFd_;
    FileDescriptor stopFd_;
    // Only the watcher thread touches these once it runs.
    int parentWatch_ = -1;
    int folderWatch_ = -1;
    // The folders in the folder by their watches, with `Depth::subfolderEntries`.
    std::map<int, std::string> subfolderWatches_;
    std::thread thread_;
};

} // namespace kestrova::platform
