#include "ui/status/ProblemPillWindow.hpp"

#include "ui/ports/ScreenCoordinates.hpp"

#include <QHBoxLayout>
#include <QLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

/// The orange dot before the line.
class Dot final : public QWidget {
public:
    static constexpr int size = 8;

    explicit Dot(QWidget* parent) : QWidget(parent) { setFixedSize(size, size); }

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

// A tool window that never takes the keyboard, so Mail keeps it while the pill shows.
ProblemPillWindow::ProblemPillWindow()
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
      background_(new GlassBackground(GlassBackground::panelRadius, this)), message_(new QLabel),
      button_(new QPushButton) {
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The frame comes from the row's fitting size; a minimum kept from a longer line would win.
    outer->setSizeConstraint(QLayout::SetNoConstraint);
    outer->addWidget(background_);

    auto* row = new QHBoxLayout(background_->contentWidget());
    row->setContentsMargins(14, 7, 8, 7);
    row->setSpacing(10);
    row->addWidget(new Dot(this), 0, Qt::AlignVCenter);
    message_->setTextFormat(Qt::PlainText);
    message_->setWordWrap(false);
    QFont font = message_->font();
    font.setPointSize(13);
    message_->setFont(font);
    row->addWidget(message_, 0, Qt::AlignVCenter);
    button_->setDefault(true);
    button_->setFocusPolicy(Qt::NoFocus);
    button_->hide();
    row->addWidget(button_, 0, Qt::AlignVCenter);
}

void ProblemPillWindow::setTexts(const std::string& message, const std::optional<std::string>& actionTitle) {
    const QString text = QString::fromStdString(message);
    message_->setText(text);
    setAccessibleName(text);
    button_->setText(QString::fromStdString(actionTitle.value_or("")));
    button_->setVisible(actionTitle.has_value());
}

std::optional<platform::AXSize> ProblemPillWindow::layOut() {
    // The row alone decides the size; a button shown or hidden counts at once, not at the next
    // turn of the event loop.
    QLayout* row = background_->contentWidget()->layout();
    row->invalidate();
    const QSize fitting = row->sizeHint();
    return platform::AXSize{double(fitting.width()), double(fitting.height())};
}

void ProblemPillWindow::setFrame(const platform::AXRect& frame) {
    setGeometry(ScreenCoordinates::current().toQt(frame));
}

void ProblemPillWindow::orderFront() {
    show();
    raise();
}

void ProblemPillWindow::orderOut() {
    hide();
}

void ProblemPillWindow::setOnClick(std::function<void()> click) {
    QObject::disconnect(button_, &QPushButton::clicked, nullptr, nullptr);
    QObject::connect(button_, &QPushButton::clicked, this, std::move(click));
}

} // namespace kestrova::ui
