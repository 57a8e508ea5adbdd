#include "ui/status/ProblemPillWindow.hpp"

#include "ui/feedback/PanelText.hpp"

#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>

namespace kestrova::ui {

namespace {

constexpr double messagePoints = 13;

/// The orange dot before the line.
class PillDot final : public QWidget {
public:
    static constexpr int size = 8;

    explicit PillDot(QWidget* parent) : QWidget(parent) { setFixedSize(size, size); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 149, 0));
        painter.drawEllipse(rect());
    }
};

} // namespace

ProblemPillWindow::ProblemPillWindow()
    : ReminderWindow(GlassBackground::panelRadius), message_(PanelText::label({}, messagePoints)),
      button_(new CardButton({}, true)) {
    // The frame comes from the row's fitting size; a minimum kept from a longer line would win.
    layout()->setSizeConstraint(QLayout::SetNoConstraint);
    auto* row = new QHBoxLayout(contentWidget());
    row->setContentsMargins(14, 7, 8, 7);
    row->setSpacing(10);
    row->addWidget(new PillDot(this), 0, Qt::AlignVCenter);
    row->addWidget(message_, 0, Qt::AlignVCenter);
    button_->hide();
    row->addWidget(button_, 0, Qt::AlignVCenter);
}

void ProblemPillWindow::setTexts(const std::string& message, const std::optional<std::string>& actionTitle) {
    message_->setText(QString::fromStdString(message));
    button_->setText(QString::fromStdString(actionTitle.value_or("")));
    button_->setVisible(actionTitle.has_value());
}

std::optional<platform::AXSize> ProblemPillWindow::layOut() {
    // The row alone decides the size; a button shown or hidden counts at once, not at the next
    // turn of the event loop.
    QLayout* row = contentWidget()->layout();
    row->invalidate();
    const QSize fitting = row->sizeHint();
    return platform::AXSize{double(fitting.width()), double(fitting.height())};
}

void ProblemPillWindow::setOnClick(std::function<void()> click) {
    QObject::disconnect(button_, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(button_, &QPushButton::clicked, this, std::move(click));
}

} // namespace kestrova::ui
