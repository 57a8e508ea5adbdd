#include "ui/feedback/VoiceOverTipWindow.hpp"

#include "app/feedback/VoiceOverTipPanel.hpp"
#include "core/feedback/VoiceOverTexts.hpp"
#include "ui/ports/ScreenCoordinates.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

constexpr int bodyWidth = 360;

QLabel* label(const QString& text, int points, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSize(points);
    font.setWeight(weight);
    label->setFont(font);
    return label;
}

} // namespace

// A tool window that never takes the keyboard, so Mail keeps it while the tip shows.
VoiceOverTipWindow::VoiceOverTipWindow()
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      background_(new GlassBackground(GlassBackground::overlayRadius, this)),
      gotIt_(new QPushButton(QStringLiteral("Got It"))) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    const QString text =
        QString::fromUtf8(VoiceOverTip::text.data(), static_cast<qsizetype>(VoiceOverTip::text.size()));
    setAccessibleName(text);
    setFixedWidth(static_cast<int>(VoiceOverTipPanel::width));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(background_);

    auto* stack = new QVBoxLayout(background_->contentWidget());
    stack->setContentsMargins(20, 20, 20, 16);
    stack->setSpacing(10);
    stack->addWidget(label(QStringLiteral("VoiceOver is on"), 15, QFont::DemiBold, this));
    QLabel* body = label(text, 13, QFont::Normal, this);
    body->setWordWrap(true);
    body->setMaximumWidth(bodyWidth);
    body->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(body);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    gotIt_->setDefault(true);
    gotIt_->setFocusPolicy(Qt::NoFocus);
    row->addWidget(gotIt_);
    stack->addLayout(row);
}

std::optional<double> VoiceOverTipWindow::layOut() {
    adjustSize();
    return static_cast<double>(heightForWidth(width()) > 0 ? heightForWidth(width()) : sizeHint().height());
}

void VoiceOverTipWindow::setFrame(const platform::AXRect& frame) {
    setGeometry(ScreenCoordinates::current().toQt(frame));
}

void VoiceOverTipWindow::orderFront() {
    show();
    raise();
}

void VoiceOverTipWindow::orderOut() {
    hide();
}

void VoiceOverTipWindow::setOnDismiss(std::function<void()> dismiss) {
    QObject::disconnect(gotIt_, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(gotIt_, &QPushButton::clicked, this, std::move(dismiss));
}

} // namespace kestrova::ui
