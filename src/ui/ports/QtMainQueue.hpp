#pragma once

#include "platform/dispatch/MainQueue.hpp"

#include <QObject>
#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace kestrova::ui {

/// The main queue on Qt's event loop: work handed over from any thread runs on the thread that
/// made the queue (the GUI thread), in order. Work still pending when the queue goes or is closed
/// is dropped.
class QtMainQueue final : public platform::MainQueue {
public:
    QtMainQueue();
    ~QtMainQueue() override;
    QtMainQueue(const QtMainQueue&) = delete;
    QtMainQueue& operator=(const QtMainQueue&) = delete;

    bool isMainThread() const override;
    void async(Work work) override;
    void asyncAfter(Duration delay, Work work) override;
    /// Drops the work still pending, delayed work included, and all work handed over from now on.
    /// Pending work may hold the queue itself or what owns it, which would otherwise never go.
    void close();

    /// `work` made to do nothing once `closed` is set.
    static Work unlessClosed(std::shared_ptr<const std::atomic<bool>> closed, Work work);

private:
    /// Work handed over and not yet run: in order, and delayed work by number until its timer fires.
    struct Pending {
        std::mutex mutex;
        std::deque<Work> work;
        std::map<std::uint64_t, Work> delayed;
        std::uint64_t nextDelayed = 0;
    };
    /// Runs the first pending work, when the queue still exists.
    static void runFirst(const std::weak_ptr<Pending>& pending);
    /// Runs the delayed work of that number, when the queue still holds it.
    static void runDelayed(const std::weak_ptr<Pending>& pending, std::uint64_t number);

    // Outlives the context: the calls and timers Qt holds for the context own no work, since Qt
    // destroys them under its own lock, where work that ended the last owner of another queue
    // would take that lock again, and keeps a timer that never fired past the event loop's end.
    std::shared_ptr<Pending> pending_ = std::make_shared<Pending>();
    // Lives on the GUI thread; queued calls and timers die with it.
    std::unique_ptr<QObject> context_;
    std::shared_ptr<std::atomic<bool>> closed_ = std::make_shared<std::atomic<bool>>(false);
};

} // namespace kestrova::ui
