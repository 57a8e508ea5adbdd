#pragma once

#include "sim/mail/MailModel.hpp"

#include <QAbstractScrollArea>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <optional>

namespace kestrova::ui {

/// Tells the simulated Mail where its windows stand on screen and where the viewer's message list
/// shows in its window, on every move or resize: each is the user moving Mail's window or its
/// split, so what Mail reports through Accessibility (the window list, the list's rows) is what
/// the windows draw.
class MailWindowPlaces final : public QObject {
public:
    /// `model` must outlive this.
    explicit MailWindowPlaces(sim::MailModel& model);
    MailWindowPlaces(const MailWindowPlaces&) = delete;
    MailWindowPlaces& operator=(const MailWindowPlaces&) = delete;

    /// Reports `window`'s place as that of Mail's window `id`, now and on every change.
    void follow(QWidget& window, sim::MailWindowId id);
    /// Reports where `list`'s viewport shows in its window as the list area of the viewer `id`, now
    /// and on every change; `list` lies in a window followed as `id`.
    void followList(QAbstractScrollArea& list, sim::MailWindowId id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Followed {
        sim::MailWindowId id;
        QPointer<QAbstractScrollArea> list{};
        std::optional<sim::MailFrame> frame{};
        std::optional<sim::MailFrame> listArea{};
    };

    void report(QWidget& window);

    sim::MailModel& model_;
    std::map<const QWidget*, Followed> followed_;
};

} // namespace kestrova::ui
