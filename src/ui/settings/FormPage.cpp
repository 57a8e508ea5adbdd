/*
 * Stacks sections in a scrolling column and remembers them by id in the order they were added. The
 * layout places them, while `entries_` serves lookups and the list of shown ids.
 */
#include "ui/settings/FormPage.hpp"

#include <QVBoxLayout>
#include <algorithm>

namespace kestrova::ui {

FormPage::FormPage(QWidget* parent) : QScrollArea(parent) {
    auto* content = new QWidget;
    sections_ = new QVBoxLayout(content);
    sections_->setContentsMargins(20, 16, 20, 16);
    sections_->setSpacing(18);
    sections_->addStretch(1);
    setWidget(content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
}

FormSection* FormPage::addSection(std::string id) {
    auto* section = new FormSection;
    // Before the stretch that keeps the sections at the top.
    sections_->insertWidget(sections_->count() - 1, section);
    entries_.emplace_back(std::move(id), section);
    return section;
}

FormSection* FormPage::section(std::string_view id) const {
    const auto found =
        std::find_if(entries_.begin(), entries_.end(), [id](const auto& entry) { return entry.first == id; });
    return found == entries_.end() ? nullptr : found->second;
}

std::vector<std::string> FormPage::shownSections() const {
    std::vector<std::string> shown;
    for (const auto& [id, section] : entries_) {
        // `isHidden` rather than `!isVisible`, so the answer also holds while the page itself is
        // not on screen.
        if (!section->isHidden()) {
            shown.push_back(id);
        }
    }
    return shown;
}

} // namespace kestrova::ui
