/*
 * Shows a header, a card of items and a footer, with `entries_` holding the items' ids in display
 * order. Items come in one at a time through `append`, or as a whole list through `placeItems`,
 * which reuses widgets by id and then rebuilds the layout order. The texts are hidden until they
 * are set.
 */
#include "ui/settings/FormSection.hpp"

#include <QVBoxLayout>
#include <algorithm>

namespace kestrova::ui {

namespace {

// Without a text the label is hidden and keeps its old words. An empty string still counts as a
// text and shows the label.
void setOptionalText(FormLabel& label, const std::optional<std::string>& text) {
    if (text) {
        label.display(*text);
    }
    label.setVisible(text.has_value());
}

} // namespace

FormSection::FormSection(QWidget* parent)
    : QWidget(parent), header_(new FormLabel({}, NamedColor::secondary, FormLabel::Font::headline)),
      footer_(new FormLabel({}, NamedColor::secondary, FormLabel::Font::caption)), card_(new QFrame),
      items_(new QVBoxLayout(card_)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(header_);
    layout->addWidget(card_);
    layout->addWidget(footer_);
    header_->hide();
    footer_->hide();
    card_->setObjectName(QStringLiteral("formCard"));
    // The selector names the card, so the background and the rounding do not spread to the widgets
    // inside it.
    card_->setStyleSheet(QStringLiteral("#formCard { background: palette(base); border-radius: 8px; }"));
    items_->setContentsMargins(0, 2, 0, 2);
    items_->setSpacing(0);
}

void FormSection::setHeader(const std::optional<std::string>& header) {
    setOptionalText(*header_, header);
}

void FormSection::setFooter(const std::optional<std::string>& footer) {
    setOptionalText(*footer_, footer);
}

QWidget* FormSection::item(std::string_view id) const {
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [id](const auto& entry) { return entry.first == id; });
    return found == entries_.end() ? nullptr : found->second;
}

void FormSection::append(std::string id, QWidget* item) {
    entries_.emplace_back(std::move(id), item);
    items_->addWidget(item);
}

// Expects each id once. With a, b, c shown and c, d, a asked for, c and a keep their widgets, d is
// made, b is deleted, and the order becomes c, d, a.
void FormSection::placeItems(const std::vector<std::string>& ids,
                             const std::function<QWidget*(const std::string&)>& make) {
    std::vector<std::pair<std::string, QWidget*>> placed;
    for (const std::string& id : ids) {
        QWidget* kept = item(id);
        placed.emplace_back(id, kept ? kept : make(id));
    }
    for (const auto& [id, widget] : entries_) {
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) {
            // Deleting a widget also takes it out of its parent and layout, so nothing else has to
            // be undone.
            delete widget;
        }
    }
    entries_ = std::move(placed);
    relayOut();
}

// Taking a widget out of the layout neither hides nor deletes it, so kept items survive the move.
// New ones are not in the layout yet, and removing them does nothing.
void FormSection::relayOut() {
    for (const auto& entry : entries_) {
        items_->removeWidget(entry.second);
    }
    for (const auto& entry : entries_) {
        items_->addWidget(entry.second);
    }
}

std::vector<std::string> FormSection::ids() const {
    std::vector<std::string> result;
    for (const auto& entry : entries_) {
        result.push_back(entry.first);
    }
    return result;
}

} // namespace kestrova::ui
