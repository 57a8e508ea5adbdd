#pragma once

#include "app/ports/Application.hpp"

#include <QObject>
#include <functional>
#include <memory>

namespace kestrova::ui {

/// The application object over the process's `QApplication`, which must outlive it. The program
/// lives in the background, so closing its last window does not end it.
class QtApplication final : public Application {
public:
    QtApplication();
    ~QtApplication() override;
    QtApplication(const QtApplication&) = delete;
    QtApplication& operator=(const QtApplication&) = delete;

    /// Runs when the event loop ends by any way but `exit`, before `run` returns.
    void setWillTerminate(std::function<void()> handler) { willTerminate_ = std::move(handler); }
    /// Whether the application was asked to end.
    bool isEnding() const { return ending_; }

    int run() override;
    void terminate() override;
    void exit(int status) override;

private:
    /// Ends the loop with `status` on its next turn, so that a request made before it runs is kept.
    void endLoop(int status);

    std::unique_ptr<QObject> context_;
    std::function<void()> willTerminate_;
    bool ending_ = false;
    bool exited_ = false;
    /// The status the application was last asked to end with, and whether a loop is yet to end
    /// with it.
    int status_ = 0;
    bool exitQueued_ = false;
};

} // namespace kestrova::ui
