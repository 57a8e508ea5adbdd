#pragma once

#include "sim/mail/MailModel.hpp"

#include <QObject>
#include <QWidget>

namespace kestrova::ui {

/// Keeps the simulated Mail's viewer where its window stands on screen: each move or resize of the
/// window is the user moving Mail's window, so the window list, and the cards that follow it, see
/// the real frame.
class MailViewerFrame final : public QObject {
public:
    /// Both must outlive this.
    MailViewerFrame(QWidget& window, sim::MailModel& model);
    MailViewerFrame(const MailViewerFrame&) = delete;
    MailViewerFrame& operator=(const MailViewerFrame&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& window_;
    sim::MailModel& model_;
};

} // namespace kestrova::ui
