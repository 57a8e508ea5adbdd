#pragma once

// The one writer of the Command Log. Callers are on the main thread and never wait for the disk
// when they append: every file operation runs, in the order asked, on the writer's own serial
// queue. The log is kept bounded by a trim after every 250 accepted appends and when asked.

#include "core/reports/CommandLogEntry.hpp"
#include "engine/log/CommandLogFile.hpp"
#include "platform/clock/Clock.hpp"
#include "platform/dispatch/Dispatch.hpp"
#include "platform/log/SystemLog.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>

namespace kestrova {

class CommandLogWriter {
public:
    static constexpr std::string_view queueLabel = "Kestrova.commandLog";
    /// Accepted appends between two counted trims.
    static constexpr std::int64_t appendsPerTrim = 250;

    /// Logging on, nothing counted yet; the log is `commands.jsonl` in `directory`. Touches no file
    /// itself: its queue first removes the temporary files of trims a crash cut short.
    CommandLogWriter(std::filesystem::path directory, platform::Dispatch& dispatch,
                     std::shared_ptr<const platform::Clock> clock,
                     std::shared_ptr<platform::SystemLog> systemLog);
    CommandLogWriter(const CommandLogWriter&) = delete;
    CommandLogWriter& operator=(const CommandLogWriter&) = delete;

    /// Whether `append` writes at all. Main thread only, like the counter.
    bool isEnabled() const { return isEnabled_; }
    void setEnabled(bool enabled) { isEnabled_ = enabled; }
    /// Appends accepted since the last counted trim, 0 to 249.
    std::int64_t appendsSinceTrim() const { return appendsSinceTrim_; }

    /// Encodes the entry now and writes its line on the queue; every 250th accepted append then
    /// trims in the same work item. Does nothing while logging is off.
    void append(const CommandLogEntry& entry);
    /// Trims on the queue, with the time at which the trim runs; also while logging is off.
    void trim();
    /// Removes the file after the work asked for before; waits for it. The folder stays. The answer
    /// is why the file could not be removed, or no error.
    std::error_code deleteFile();
    /// The whole file after the work asked for before, undecodable bytes replaced; "" when there
    /// is no file or it cannot be read. Waits for it.
    std::string contents();

    const std::filesystem::path& directory() const { return file_->directory(); }
    const std::filesystem::path& fileURL() const { return file_->path(); }

private:
    bool isEnabled_ = true;
    std::int64_t appendsSinceTrim_ = 0;
    // Work on the queue holds its own references to these, so it may outlive the writer.
    std::shared_ptr<const CommandLogFile> file_;
    std::shared_ptr<const platform::Clock> clock_;
    // Last, so that it goes first and the work handed to it runs before anything else goes.
    std::shared_ptr<platform::SerialQueue> queue_;
};

} // namespace kestrova
