/*
 * Builds a fixed-width card in the constructor: a title, the wrapped tip below it and a row that
 * pushes the button to the right. The owner can then ask layOut for the height this width needs
 * and give setOnDismiss the callback that a click runs.
 */
#include "ui/feedback/VoiceOverTipWindow.hpp"

#include "app/feedback/VoiceOverTipPanel.hpp"
#include "core/feedback/VoiceOverTexts.hpp"
#include "ui/feedback/PanelText.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

constexpr int bodyWidth = 360;
constexpr double titlePoints = 15;
constexpr double bodyPoints = 13;

} // namespace

VoiceOverTipWindow::VoiceOverTipWindow()
    : ReminderWindow(GlassBackground::overlayRadius), gotIt_(new CardButton(QStringLiteral("Got It"), true)) {
    setAccessibilityLabel(std::string(VoiceOverTip::text));
    setFixedWidth(static_cast<int>(VoiceOverTipPanel::width));
    auto* stack = new QVBoxLayout(contentWidget());
    stack->setContentsMargins(20, 20, 20, 16);
    stack->setSpacing(10);
    stack->addWidget(PanelText::label("VoiceOver is on", titlePoints, QFont::DemiBold));
    QLabel* body =
        PanelText::label(VoiceOverTip::text, bodyPoints, QFont::Normal, PanelText::Tone::secondary);
    body->setWordWrap(true);
    body->setMaximumWidth(bodyWidth);
    body->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    stack->addWidget(body);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(gotIt_);
    stack->addLayout(row);
}

std::optional<double> VoiceOverTipWindow::layOut() {
    adjustSize();
    // The wrapped tip makes the height depend on the width. heightForWidth gives -1 for a layout
    // without that dependence, and the size hint then stands in.
    return static_cast<double>(heightForWidth(width()) > 0 ? heightForWidth(width()) : sizeHint().height());
}

void VoiceOverTipWindow::setOnDismiss(std::function<void()> dismiss) {
    // Dropping earlier connections first lets a later callback replace the previous one; otherwise
    // one click would run both.
    QObject::disconnect(gotIt_, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(gotIt_, &QPushButton::clicked, this, std::move(dismiss));
}

} // namespace kestrova::ui
