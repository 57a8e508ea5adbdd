/*
 * Builds the sidebar's rows in the order of the pane cases, so a row number doubles as an index
 * into them. Choices by the user leave through the callback, while `display` brings the model's
 * choice back in with `showing_` raised, so that it isn't reported as a new one.
 */
#include "ui/settings/SettingsSidebar.hpp"

#include "ui/settings/FormLabel.hpp"
#include "ui/settings/PaneIcon.hpp"

#include <algorithm>

namespace kestrova::ui {

namespace {

constexpr int paneIconSize = 20;

} // namespace

SettingsSidebar::SettingsSidebar(QWidget* parent) : QListWidget(parent), card_(new KestrovaSidebarCard) {
    setMinimumWidth(leastWidth);
    setMaximumWidth(mostWidth);
    setIconSize({paneIconSize, paneIconSize});
    setFrameShape(QFrame::NoFrame);
    auto* cardRow = new QListWidgetItem(this);
    cardRow->setSizeHint(card_->sizeHint());
    setItemWidget(cardRow, card_);
    for (const SettingsPaneID pane : allCases<SettingsPaneID>()) {
        if (pane != SettingsPaneID::kestrova) {
            new QListWidgetItem(paneIcon(pane, paneIconSize), qString(title(pane)), this);
        }
    }
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        const auto panes = allCases<SettingsPaneID>();
        // A selection of no row is ignored, and so is the one `show` makes.
        if (!showing_ && row >= 0 && row < static_cast<int>(panes.size()) && onChoose_) {
            onChoose_(panes[static_cast<std::size_t>(row)]);
        }
    });
}

QSize SettingsSidebar::sizeHint() const {
    return {idealWidth, QListWidget::sizeHint().height()};
}

// Depends on the card's pane being the first case, since the constructor puts the card in row 0.
int SettingsSidebar::row(SettingsPaneID pane) const {
    const auto panes = allCases<SettingsPaneID>();
    return static_cast<int>(std::find(panes.begin(), panes.end(), pane) - panes.begin());
}

void SettingsSidebar::display(SettingsPaneID pane, const KestrovaCard& card) {
    card_->setCard(card);
    // The list takes a row's height from its item, not from the widget laid over it, so a card
    // whose size has changed needs a new hint.
    item(0)->setSizeHint(card_->sizeHint());
    showing_ = true;
    setCurrentRow(row(pane));
    showing_ = false;
}

} // namespace kestrova::ui
