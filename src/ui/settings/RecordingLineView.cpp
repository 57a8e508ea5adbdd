/*
 * Stacks the recording prompt above a warning row that holds an icon and the reason for a refusal.
 * setLine rewrites both texts on each call and shows the warning row only when there is a refusal.
 */
#include "ui/settings/RecordingLineView.hpp"

#include "ui/panels/SymbolIcons.hpp"
#include "ui/settings/FormLabel.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrova::ui {

RecordingLineView::RecordingLineView(QWidget* parent)
    : QWidget(parent), prompt_(new FormLabel({}, NamedColor::accent, FormLabel::Font::caption)),
      refusalRow_(new QWidget), refusal_(new FormLabel({}, NamedColor::orange, FormLabel::Font::caption)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(prompt_);
    auto* refusalLine = new QHBoxLayout(refusalRow_);
    refusalLine->setContentsMargins(0, 0, 0, 0);
    refusalLine->setSpacing(4);
    auto* warning = new QLabel;
    warning->setPixmap(SymbolIcons::icon("exclamationmark.triangle.fill", 11).pixmap(11, 11));
    refusalLine->addWidget(warning, 0, Qt::AlignTop);
    refusalLine->addWidget(refusal_, 1);
    column->addWidget(refusalRow_);
    // Hidden from the start, so no lone warning icon shows before the first setLine.
    refusalRow_->hide();
}

void RecordingLineView::setLine(const RecordingLine& line) {
    prompt_->display(line.prompt);
    refusal_->display(line.refusal.value_or(""));
    // Hiding the row rather than the label takes the icon away too; an absent refusal also clears
    // the old text.
    refusalRow_->setVisible(line.refusal.has_value());
    // Read as one element.
    setAccessibleName(qString(line.refusal ? line.prompt + " " + *line.refusal : line.prompt));
}

} // namespace kestrova::ui
