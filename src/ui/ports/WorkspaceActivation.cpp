/*
 * Answers questions about this process from Qt and passes requests about other processes to the
 * shared workspace. The two observers also hand over the queue given at construction, along with
 * the caller's handler. No subscription or process state is kept here, so each query asks again.
 */
#include "ui/ports/WorkspaceActivation.hpp"

#include <QCoreApplication>
#include <QGuiApplication>

namespace kestrova::ui {

WorkspaceActivation::WorkspaceActivation(std::shared_ptr<platform::Workspace> workspace,
                                         std::shared_ptr<platform::WorkQueue> mainQueue)
    : workspace_(std::move(workspace)), mainQueue_(std::move(mainQueue)) {}

std::int32_t WorkspaceActivation::ownPid() const {
    return static_cast<std::int32_t>(QCoreApplication::applicationPid());
}

bool WorkspaceActivation::isActive() const {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void WorkspaceActivation::adoptActivationToken(const std::string& token) {
    // The variable belongs to the whole process, so a second token replaces the first.
    qputenv("XDG_ACTIVATION_TOKEN", QByteArray::fromStdString(token));
}

// Takes the same path as activate(): yieldActivation() does nothing here, so there is no hand-over
// to perform first.
bool WorkspaceActivation::activateFromSelf(std::int32_t pid) {
    return workspace_->activate(pid);
}

bool WorkspaceActivation::activate(std::int32_t pid) {
    return workspace_->activate(pid);
}

std::optional<platform::RunningApplication> WorkspaceActivation::frontmostApplication() const {
    return workspace_->frontmostApplication();
}

std::optional<platform::RunningApplication> WorkspaceActivation::application(std::int32_t pid) const {
    return workspace_->runningApplication(pid);
}

// The caller gets the workspace's subscription as it is and holds it; this object keeps no copy.
platform::Subscription WorkspaceActivation::observeTermination(TerminationHandler handler) {
    return workspace_->observe(platform::ApplicationNotice::terminated, mainQueue_, std::move(handler));
}

platform::Subscription WorkspaceActivation::observeActivation(ActivationHandler handler) {
    return workspace_->observe(platform::ApplicationNotice::activated, mainQueue_, std::move(handler));
}

} // namespace kestrova::ui
