/*
 * Runs work from any thread on the thread of a context object. The calls posted to Qt carry no
 * work, only a weak reference to a shared store, from which each takes the front item when it
 * fires. Delayed work waits there under a number until its timer claims it. Closing empties the
 * store, so calls that fire later find nothing.
 */
#include "ui/ports/QtMainQueue.hpp"

#include <QThread>
#include <QTimer>
#include <chrono>
#include <cmath>

namespace kestrova::ui {

QtMainQueue::QtMainQueue() : context_(std::make_unique<QObject>()) {}

QtMainQueue::~QtMainQueue() = default;

bool QtMainQueue::isMainThread() const {
    return QThread::currentThread() == context_->thread();
}

void QtMainQueue::async(Work work) {
    if (*closed_) {
        return;
    }
    {
        const std::lock_guard lock(pending_->mutex);
        // Stored before the call is posted; the other way round, the call could find the store
        // empty and leave this item with no call to run it.
        pending_->work.push_back(unlessClosed(closed_, std::move(work)));
    }
    QMetaObject::invokeMethod(
        context_.get(), [pending = std::weak_ptr(pending_)] { runFirst(pending); }, Qt::QueuedConnection);
}

void QtMainQueue::runFirst(const std::weak_ptr<Pending>& pending) {
    const std::shared_ptr<Pending> queue = pending.lock();
    if (!queue) {
        return;
    }
    Work work;
    {
        const std::lock_guard lock(queue->mutex);
        if (queue->work.empty()) {
            return;
        }
        work = std::move(queue->work.front());
        queue->work.pop_front();
    }
    // Runs with the lock released, since the work may call `async`, which takes the same mutex.
    work();
}

void QtMainQueue::runDelayed(const std::weak_ptr<Pending>& pending, std::uint64_t number) {
    const std::shared_ptr<Pending> queue = pending.lock();
    if (!queue) {
        return;
    }
    Work work;
    {
        const std::lock_guard lock(queue->mutex);
        auto found = queue->delayed.find(number);
        if (found == queue->delayed.end()) {
            return;
        }
        work = std::move(found->second);
        queue->delayed.erase(found);
    }
    work();
}

// Delays are rounded up to whole milliseconds, so 1.2 ms waits 2 ms and not 1. The wait starts
// when the main thread reaches the request, so a busy thread lengthens it.
void QtMainQueue::asyncAfter(Duration delay, Work work) {
    if (!(delay > Duration())) {
        async(std::move(work));
        return;
    }
    if (*closed_) {
        return;
    }
    std::uint64_t number = 0;
    {
        const std::lock_guard lock(pending_->mutex);
        number = pending_->nextDelayed++;
        pending_->delayed.emplace(number, unlessClosed(closed_, std::move(work)));
    }
    // A timer belongs to the thread that starts it, so it is started on the main thread.
    const auto wait =
        std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(delay.inSeconds() * 1000.0)));
    QObject* context = context_.get();
    async([context, wait, pending = std::weak_ptr(pending_), number] {
        QTimer::singleShot(wait, Qt::PreciseTimer, context,
                           [pending, number] { runDelayed(pending, number); });
    });
}

void QtMainQueue::close() {
    *closed_ = true;
    // The flag is already up, so work handed over while these are destroyed is turned away.
    std::deque<Work> work;
    std::map<std::uint64_t, Work> delayed;
    {
        const std::lock_guard lock(pending_->mutex);
        work.swap(pending_->work);
        delayed.swap(pending_->delayed);
    }
    // Dropped here, outside the lock, since what they hold may hand the queue work as it goes.
}

platform::WorkQueue::Work QtMainQueue::unlessClosed(std::shared_ptr<const std::atomic<bool>> closed,
                                                    Work work) {
    // Tested at the time of running, so work queued before the close is dropped too, while work
    // already begun runs to its end.
    return [closed = std::move(closed), work = std::move(work)] {
        if (!*closed) {
            work();
        }
    };
}

} // namespace kestrova::ui
