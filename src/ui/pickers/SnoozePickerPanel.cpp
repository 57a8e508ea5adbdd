/*
 * Builds the snooze picker from a titled header over a list, and refills it on each show(): the
 * rows go into the model first, then settle() lays them out with the measured row height.
 */
#include "ui/pickers/SnoozePickerPanel.hpp"

#include "app/pickers/SnoozePicker.hpp"

namespace kestrova::ui {

SnoozePickerPanel::SnoozePickerPanel() : PickerListPanel(SnoozePicker::panelWidth) {
    const PickerWidgets::TitledHeader header =
        PickerWidgets::titledHeader("clock", SnoozePicker::placeholder, content());
    title_ = header.title;
    title_->setText(PickerWidgets::qtText(SnoozePicker::title));
    addHeader(header.header, header.field);
    column().addWidget(makeList<SnoozeRowDelegate>(), 1);
}

// The first call builds a QLabel, so the application object must exist by then. Later calls return
// the stored height, even if the default font has changed.
double SnoozePickerPanel::measuredRowHeight() {
    static const double height = [] {
        QLabel sample(QStringLiteral("Ag"));
        return SnoozePicker::rowHeight(sample.sizeHint().height());
    }();
    return height;
}

void SnoozePickerPanel::show(const std::vector<SnoozeRow>& rows, std::optional<int> highlight) {
    model_->setLines(rows, list().rowsInView());
    // There are always rows to show, so never the status line.
    settle(rowHeight(), std::nullopt, highlight);
}

} // namespace kestrova::ui
