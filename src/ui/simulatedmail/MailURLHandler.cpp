#include "ui/simulatedmail/MailURLHandler.hpp"

#include "sim/mail/MailMessageOpening.hpp"

#include <QDesktopServices>

namespace kestrova::ui {

MailURLHandler::MailURLHandler(sim::MailModel& model) : model_(model) {
    QDesktopServices::setUrlHandler(scheme, this, "open");
}

MailURLHandler::~MailURLHandler() {
    QDesktopServices::unsetUrlHandler(scheme);
}

// The path is the Message-ID with its angle brackets, percent-encoded.
void MailURLHandler::open(const QUrl& url) {
    sim::MailMessageOpening::open(model_, url.path(QUrl::FullyDecoded).toStdString());
}

} // namespace kestrova::ui
