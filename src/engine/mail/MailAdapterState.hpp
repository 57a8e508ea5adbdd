#pragma once

// The cache of Mail's string tables and of its strings in the calibrated language, for the
// running Mail process, shared by every worker queue. The application makes one and hands it to
// everything that reads Mail. The lock is held only while fields are
// read or written, never across a file read or a question to Mail: work done outside it is
// stored only when no `forget` came in between.

#include "core/commands/MailLanguage.hpp"
#include "core/mail/MailStrings.hpp"
#include "core/support/CountedMutex.hpp"
#include "engine/mail/MailMenuRecorder.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace kestrova {

class MailAdapterState {
public:
    /// How the tables are loaded and Mail's language is told, outside the lock.
    struct Loading {
        std::function<MailStringTables()> loadTables;
        std::function<MailLanguageCalibration(std::int32_t pid, const MailStringTables& tables)> calibrate;
    };

    /// Mail's strings for the process `pid`, calibrating first (and loading the tables when there
    /// are none) unless they are cached for that process; nothing when Mail's language cannot be
    /// told. A failed calibration is not remembered; loaded tables are.
    std::optional<MailStrings> strings(std::int32_t pid, const Loading& loading);
    /// The cached strings of `pid`; never loads or calibrates.
    std::optional<MailStrings> cachedStrings(std::int32_t pid) const;
    /// Drops everything cached and starts a new epoch (Mail launched or quit).
    void forget();
    std::uint64_t epoch() const;
    /// Stores the tables and calibration of a recording made for `pid`, unless a `forget` came
    /// after `ifEpoch` was read.
    void adopt(const MailMenuRecorder::Recording& recording, std::int32_t pid, std::uint64_t ifEpoch);

private:
    /// Stores a calibration's outcome; the lock must be held.
    void storeLocked(MailStringTables tables, const MailLanguageCalibration& calibration, std::int32_t pid)
        REQUIRES(mutex_);

    mutable CountedMutex mutex_;
    std::optional<MailStringTables> tables_ GUARDED_BY(mutex_);
    std::optional<MailStrings> strings_ GUARDED_BY(mutex_);
    std::optional<std::int32_t> calibratedPid_ GUARDED_BY(mutex_);
    std::uint64_t epoch_ GUARDED_BY(mutex_) = 0;
};

} // namespace kestrova
