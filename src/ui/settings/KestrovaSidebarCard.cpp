/*
 * Lays out the mark, the name and the status line once, in the constructor; setCard() then changes
 * just the dot, the line's text and the accessible name.
 */
#include "ui/settings/KestrovaSidebarCard.hpp"

#include "ui/settings/KestrovaMark.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kestrova::ui {

KestrovaSidebarCard::KestrovaSidebarCard(QWidget* parent)
    : QWidget(parent), dot_(new StatusDot),
      statusLine_(new FormLabel({}, NamedColor::secondary, FormLabel::Font::caption)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 6, 6, 6);
    row->setSpacing(10);
    row->addWidget(new KestrovaMark(36), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new FormLabel("Kestrova", NamedColor::primary, FormLabel::Font::headline));
    auto* status = new QHBoxLayout;
    status->setSpacing(5);
    status->addWidget(dot_, 0, Qt::AlignVCenter);
    status->addWidget(statusLine_, 1);
    texts->addLayout(status);
    row->addLayout(texts, 1);
    // Room for two lines of the label's current font, so a long status can't make the sidebar's
    // row grow further.
    statusLine_->setMaximumHeight(2 * statusLine_->fontMetrics().lineSpacing());
}

void KestrovaSidebarCard::setCard(const KestrovaCard& card) {
    dot_->setStatus(card.status);
    statusLine_->display(card.statusLine);
    // Read back from the label, so this has to follow display().
    setAccessibleName(QStringLiteral("Kestrova, ") + statusLine_->text());
}

} // namespace kestrova::ui
