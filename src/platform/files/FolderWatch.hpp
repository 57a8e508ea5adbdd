#pragma once

// Notices, on a background thread, when entries of one folder are written, replaced or removed by
// any process, and when the folder itself is removed or made again; the watch then moves to the new
// folder. When events were lost or the folder was replaced, the handler is told to read everything
// again. It may watch the entries of the folders in the folder too, one level down. Nothing it is told ever
// ends the thread: a handler that throws is reported and the watch goes on. A watch the process
// lacks the means for (no file descriptors or memory left, for a while) is tried again until it is
// set up, and then the handler reads everything again.

#include "core/support/Duration.hpp"
#include "platform/files/FileIO.hpp"

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace kestrova::platform {

class FolderWatch {
public:
    /// How long a watch or a reading cut short for want of the process's means waits before it is
    /// tried again.
    static constexpr Duration retryDelay = Duration::seconds(1);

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
    /// Has the handler read everything again `retryDelay` from now: for an owner whose reading was
    /// cut short for want of the process's means (no file descriptors or memory left), so that it
    /// takes what it missed once they are back, whether or not anything changes meanwhile. Any
    /// thread.
    void rescanLater();
    /// Stops the thread and waits for it.
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

private:
    /// Watches the folder, and the folders in it, anew; when the process lacks the means to watch
    /// them all, has it done again `retryDelay` later.
    void watchFolder();
    void run();
    /// Runs `work` on the thread, reporting what it throws.
    void guarded(const std::function<void()>& work);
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
    // Whether the watches and a whole reading are to be done again `retryDelay` from now.
    std::atomic<bool> retry_ = false;
    std::atomic<bool> stopping_ = false;
    std::thread thread_;
};

} // namespace kestrova::platform
