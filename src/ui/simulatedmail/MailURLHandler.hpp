#pragma once

#include "sim/mail/MailModel.hpp"

#include <QObject>
#include <QUrl>

namespace kestrova::ui {

/// The simulated Mail's side of Mail's own message URLs ("message:%3C…%3E"): while it lives, Qt's
/// desktop services hand every URL of that scheme to it, and the simulated Mail shows the message
/// it names. A URL naming no message of this Mail does nothing, as in Mail.
class MailURLHandler final : public QObject {
    Q_OBJECT

public:
    static constexpr const char* scheme = "message";

    /// `model` must outlive the handler.
    explicit MailURLHandler(sim::MailModel& model);
    ~MailURLHandler() override;
    MailURLHandler(const MailURLHandler&) = delete;
    MailURLHandler& operator=(const MailURLHandler&) = delete;

    Q_INVOKABLE void open(const QUrl& url);

private:
    sim::MailModel& model_;
};

} // namespace kestrova::ui
