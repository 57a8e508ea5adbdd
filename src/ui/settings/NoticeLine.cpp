#include "ui/settings/NoticeLine.hpp"

#include "app/settings/KeymapPaneState.hpp"
#include "ui/settings/FormLabel.hpp"

#include <QHBoxLayout>
#include <QPushButton>

namespace kestrova::ui {

NoticeLine::NoticeLine(std::function<void()> undo, QWidget* parent)
    : QWidget(parent), text_(new FormLabel({}, NamedColor::secondary, FormLabel::Font::caption)),
      undo_(new QPushButton(qString(KeymapPaneState::undo))) {
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // The one-line notice keeps its Undo right beside it, the rest of the row left empty.
    text_->setWordWrap(false);
    line->addWidget(text_);
    undo_->setFont(text_->font());
    line->addWidget(undo_, 0, Qt::AlignVCenter);
    line->addStretch(1);
    connect(undo_, &QPushButton::clicked, this, std::move(undo));
}

void NoticeLine::setText(std::string_view text) {
    text_->display(text);
}

} // namespace kestrova::ui
