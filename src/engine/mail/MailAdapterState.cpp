/*
 * Caches Mail's strings for one process at a time and keeps the slow work outside the lock.
 * `strings` copies what it needs under the lock, loads and calibrates unlocked, then locks again
 * to store the outcome if `epoch_` has not moved; `adopt` applies the same test to a recording.
 * `forget` moves the epoch, which turns away results begun before it.
 */
#include "engine/mail/MailAdapterState.hpp"

namespace kestrova {

std::optional<MailStrings> MailAdapterState::strings(std::int32_t pid, const Loading& loading) {
    std::uint64_t startEpoch = 0;
    std::optional<MailStringTables> tables;
    {
        const CountedLock lock(mutex_);
        if (calibratedPid_ == pid && strings_) {
            return strings_;
        }
        startEpoch = epoch_;
        // Tables are reused whatever process they were loaded for; only the strings are tied to a
        // pid.
        tables = tables_;
    }
    if (!tables) {
        tables = loading.loadTables();
    }
    const MailLanguageCalibration calibration = loading.calibrate(pid, *tables);
    {
        const CountedLock lock(mutex_);
        // If `forget` moved the epoch from 4 to 5 meanwhile, nothing is stored, but this caller
        // still gets the strings it calibrated.
        if (epoch_ == startEpoch) {
            storeLocked(std::move(*tables), calibration, pid);
        }
    }
    return calibration.strings();
}

std::optional<MailStrings> MailAdapterState::cachedStrings(std::int32_t pid) const {
    const CountedLock lock(mutex_);
    return calibratedPid_ == pid ? strings_ : std::nullopt;
}

void MailAdapterState::forget() {
    const CountedLock lock(mutex_);
    tables_.reset();
    strings_.reset();
    calibratedPid_.reset();
    ++epoch_;
}

std::uint64_t MailAdapterState::epoch() const {
    const CountedLock lock(mutex_);
    return epoch_;
}

void MailAdapterState::adopt(const MailMenuRecorder::Recording& recording, std::int32_t pid,
                             std::uint64_t ifEpoch) {
    const CountedLock lock(mutex_);
    if (epoch_ == ifEpoch) {
        storeLocked(recording.tables, recording.calibration, pid);
    }
}

void MailAdapterState::storeLocked(MailStringTables tables, const MailLanguageCalibration& calibration,
                                   std::int32_t pid) {
    tables_ = std::move(tables);
    strings_ = calibration.strings();
    // Without strings the pid stays unset, so the next `strings` call calibrates again with the
    // stored tables.
    calibratedPid_ = strings_ ? std::optional(pid) : std::nullopt;
}

} // namespace kestrova
