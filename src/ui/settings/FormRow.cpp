/*
 * Lays out the two texts at the leading side and one replaceable widget at the trailing edge. The
 * texts take the spare width, which pushes the value outward.
 */
#include "ui/settings/FormRow.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrova::ui {

FormRow::FormRow(std::string_view title, QWidget* parent)
    : QWidget(parent), title_(new FormLabel(title)),
      secondLine_(new FormLabel({}, NamedColor::secondary, FormLabel::Font::caption)),
      layout_(new QHBoxLayout(this)) {
    layout_->setContentsMargins(12, 7, 12, 7);
    layout_->setSpacing(12);
    auto* labels = new QVBoxLayout;
    labels->setSpacing(2);
    labels->addWidget(title_);
    labels->addWidget(secondLine_);
    secondLine_->hide();
    layout_->addLayout(labels, 1);
}

void FormRow::setSecondLine(const std::optional<std::string>& line) {
    if (line) {
        secondLine_->display(*line);
    }
    secondLine_->setVisible(line.has_value());
}

// Deletes the old value at once, so pointers to it end here. Passing the current value must return
// early, or it would be deleted and then added again. Null leaves the row without a value.
void FormRow::setValue(QWidget* value) {
    if (value == value_) {
        return;
    }
    delete value_;
    value_ = value;
    if (value_) {
        layout_->addWidget(value_, 0, Qt::AlignVCenter | Qt::AlignRight);
    }
}

} // namespace kestrova::ui
