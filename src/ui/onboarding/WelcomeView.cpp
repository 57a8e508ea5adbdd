/*
 * Assembles the welcome content once, in the constructor, and sizes the widget to it. The button
 * and the Return key lead to the same callback by separate routes: the button holds its own copy,
 * while the key handler calls the member.
 */
#include "ui/onboarding/WelcomeView.hpp"

#include "app/onboarding/WelcomeSheet.hpp"
#include "ui/feedback/PanelText.hpp"
#include "ui/onboarding/OnboardingSheetStyle.hpp"
#include "ui/settings/KestrovaMark.hpp"

#include <QKeyEvent>

namespace kestrova::ui {

namespace {

constexpr int welcomeHeadingSpacing = 14;
constexpr int titleSpacing = 2;
constexpr double subtitlePoints = 13;

} // namespace

WelcomeView::WelcomeView(std::function<void()> cont, QWidget* parent)
    : QWidget(parent), cont_(std::move(cont)) {
    using namespace OnboardingSheetStyle;
    QVBoxLayout* layout = column(*this, fixedWidth);

    auto* heading = new QHBoxLayout;
    heading->setSpacing(welcomeHeadingSpacing);
    heading->addWidget(new KestrovaMark(markSize), 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(titleSpacing);
    titles->addWidget(title(WelcomeSheet::title), 0, Qt::AlignLeft);
    titles->addWidget(
        PanelText::label(WelcomeSheet::subtitle, subtitlePoints, QFont::Normal, PanelText::Tone::secondary));
    heading->addLayout(titles);
    // Takes up the spare width, so the mark and the titles stay together at the left.
    heading->addStretch(1);
    layout->addLayout(heading);
    layout->addWidget(paragraph(WelcomeSheet::body));

    QHBoxLayout* buttons = buttonRow();
    QPushButton* continueButton = button(WelcomeSheet::continueTitle, this, cont_);
    continueButton->setDefault(true);
    buttons->addWidget(continueButton);
    layout->addLayout(buttons);
    // Comes after the last row, since the height is computed from what the layout holds now.
    fitHeight(*this);
}

void WelcomeView::keyPressEvent(QKeyEvent* event) {
    // Handled here because a default button reacts to Return by itself only within a dialog. Both
    // the main and the keypad key count; without a callback they go on to the base class like any
    // other key.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && cont_) {
        cont_();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace kestrova::ui
