/*
 * Runs Command Log work on one serial queue, so that the file sees one operation at a time, in the
 * order asked. Appends and trims return at once; `deleteFile` and `contents` wait for the work
 * queued before them, so calling either from that queue would deadlock.
 */
#include "engine/log/CommandLogWriter.hpp"

namespace kestrova {

CommandLogWriter::CommandLogWriter(std::filesystem::path directory, platform::Dispatch& dispatch,
                                   std::shared_ptr<const platform::Clock> clock,
                                   std::shared_ptr<platform::SystemLog> systemLog)
    : file_(std::make_shared<const CommandLogFile>(std::move(directory), std::move(systemLog))),
      clock_(std::move(clock)),
      queue_(dispatch.makeSerialQueue(std::string(queueLabel), platform::QualityOfService::utility)) {
    // Tasks hold the file itself rather than this writer, so they can still run after it is gone.
    queue_->async([file = file_] { file->removeLeftovers(); });
}

void CommandLogWriter::append(const CommandLogEntry& entry) {
    if (!isEnabled_) {
        return;
    }
    std::string line = entry.jsonLine() + "\n";
    const bool trims = ++appendsSinceTrim_ >= appendsPerTrim;
    if (trims) {
        appendsSinceTrim_ = 0;
    }
    // The trim follows its line in the same task, so no other queued work comes between them.
    queue_->async([file = file_, clock = clock_, line = std::move(line), trims] {
        file->append(line);
        if (trims) {
            file->trim(clock->wallDate());
        }
    });
}

void CommandLogWriter::trim() {
    queue_->async([file = file_, clock = clock_] { file->trim(clock->wallDate()); });
}

std::error_code CommandLogWriter::deleteFile() {
    std::error_code error;
    queue_->sync([&] { error = file_->remove(); });
    return error;
}

std::string CommandLogWriter::contents() {
    std::string text;
    queue_->sync([&] { text = file_->contents(); });
    return text;
}

} // namespace kestrova
