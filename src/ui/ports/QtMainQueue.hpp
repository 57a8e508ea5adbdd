#pragma once

#include "platform/dispatch/MainQueue.hpp"

#include <QObject>
#include <memory>

namespace kestrova::ui {

/// The main queue on Qt's event loop: work handed over from any thread runs on the thread that
/// made the queue (the GUI thread), in order. Work still pending when the queue goes is dropped.
class QtMainQueue final : public platform::MainQueue {
public:
    QtMainQueue();
    ~QtMainQueue() override;
    QtMainQueue(const QtMainQueue&) = delete;
    QtMainQueue& operator=(const QtMainQueue&) = delete;

    bool isMainThread() const override;
    void async(Work work) override;
    void asyncAfter(double seconds, Work work) override;

private:
    // Lives on the GUI thread; queued calls and timers die with it.
    std::unique_ptr<QObject> context_;
};

} // namespace kestrova::ui
