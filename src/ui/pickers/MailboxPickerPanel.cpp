/*
 * Builds the mailbox picker's header and list, and passes new matches to the model. The
 * constructor must run makeList() before show() can use the model and list. title_ points at the
 * label made with the header.
 */
#include "ui/pickers/MailboxPickerPanel.hpp"

#include "app/pickers/MailboxPicker.hpp"
#include "ui/pickers/MailboxMatchDelegate.hpp"

namespace kestrova::ui {

MailboxPickerPanel::MailboxPickerPanel() : PickerListPanel(MailboxPicker::panelWidth) {
    const PickerWidgets::TitledHeader header =
        PickerWidgets::titledHeader("magnifyingglass", placeholder, content());
    title_ = header.title;
    addHeader(header.header, header.field);
    column().addWidget(makeList<MailboxMatchDelegate>(), 1);
}

void MailboxPickerPanel::setTitle(const std::string& title) {
    title_->setText(QString::fromStdString(title));
}

void MailboxPickerPanel::show(std::shared_ptr<const MailboxRows> matches,
                              const std::optional<std::string>& status, std::optional<int> highlight) {
    // The rows in view are read before the model changes; settle() follows, once the new matches
    // are in place.
    model_->setMatches(std::move(matches), list().rowsInView());
    settle(MailboxPicker::rowHeight, status, highlight);
}

} // namespace kestrova::ui
