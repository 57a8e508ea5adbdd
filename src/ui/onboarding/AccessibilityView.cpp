/*
 * Shows the model's current state as a sheet of text, a status row and buttons, and sends the
 * user's choices back as actions. The constructor lays out the lasting parts: heading, explanation
 * and privacy note. refresh replaces the status row, the hint and the buttons below them, once at
 * construction and again whenever the model reports a change. Button clicks and the Return and
 * Escape keys meet in run, which passes the action to the callback; the view itself does not
 * change the model's state.
 */
#include "ui/onboarding/AccessibilityView.hpp"

#include "ui/feedback/PanelText.hpp"
#include "ui/onboarding/OnboardingSheetStyle.hpp"
#include "ui/settings/KestrovaMark.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

using Model = AccessibilitySheetModel;
using Status = Model::Status;
using OnboardingSheetStyle::button;
using OnboardingSheetStyle::buttonRow;
using OnboardingSheetStyle::column;
using OnboardingSheetStyle::fitHeight;
using OnboardingSheetStyle::markSize;
using OnboardingSheetStyle::paragraph;
using OnboardingSheetStyle::qText;

constexpr int headingSpacing = 14;
constexpr int noteSpacing = 6;
constexpr int accessNotePoints = 13;
constexpr int hintSpacing = 8;
constexpr int statusSpacing = 10;
constexpr int statusSideInset = 12;
constexpr int statusEndInset = 8;
constexpr double statusRadius = 8;
/// The quaternary fill at half strength.
constexpr double statusFillAlpha = 0.05;
constexpr int iconSize = 28;
constexpr double iconStroke = 2;
constexpr double dashedCircleDash = 2.5;
constexpr int spinnerStepMilliseconds = 80;
constexpr int spinnerStepDegrees = 30;
constexpr int spinnerSpanDegrees = 270;
const QColor onGreen(52, 199, 89);

/// The status icon: a dashed circle while access is off, a turning arc while it is awaited, a green
/// check once it is on.
class StatusIcon final : public QWidget {
public:
    explicit StatusIcon(Status status) : status_(status) {
        setFixedSize(iconSize, iconSize);
        setObjectName(status == Status::on ? "onIcon" : status == Status::waiting ? "spinner" : "offIcon");
        if (status == Status::waiting) {
            // The timer is a child of the icon, so it ends when refresh discards the row.
            auto* timer = new QTimer(this);
            connect(timer, &QTimer::timeout, this, [this] {
                // Twelve steps of 30 degrees make a full turn, and at 80 milliseconds each that
                // takes 960. The remainder keeps the angle below 360.
                angle_ = (angle_ + spinnerStepDegrees) % 360;
                update();
            });
            timer->start(spinnerStepMilliseconds);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The inset leaves room for the stroke, half of which falls outside the path: the circle
        // is 22 wide in an icon of 28.
        const QRectF circle = QRectF(rect()).adjusted(3, 3, -3, -3);
        switch (status_) {
        case Status::off: {
            QPen pen(PanelText::color(palette(), PanelText::Tone::secondary), iconStroke);
            // Dash lengths count in pen widths, so 2.5 with a pen 2 wide draws dashes and gaps of
            // 5 pixels.
            pen.setDashPattern({dashedCircleDash, dashedCircleDash});
            painter.setPen(pen);
            painter.drawEllipse(circle);
            break;
        }
        case Status::waiting:
            painter.setPen(QPen(PanelText::color(palette(), PanelText::Tone::secondary), iconStroke,
                                Qt::SolidLine, Qt::RoundCap));
            // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock.
            // The minus sign makes the arc turn clockwise: an angle of 30 starts it at -480.
            painter.drawArc(circle, -angle_ * 16, spinnerSpanDegrees * 16);
            break;
        case Status::on: {
            painter.setPen(Qt::NoPen);
            painter.setBrush(onGreen);
            painter.drawEllipse(circle);
            QPainterPath check;
            // The points are fractions of the circle, so the check scales with the icon. At the
            // present size it runs from about (9, 14) down to (13, 18) and up to (19, 10).
            check.moveTo(circle.left() + circle.width() * 0.28, circle.center().y());
            check.lineTo(circle.left() + circle.width() * 0.44, circle.top() + circle.height() * 0.66);
            check.lineTo(circle.left() + circle.width() * 0.72, circle.top() + circle.height() * 0.34);
            painter.setPen(QPen(Qt::white, iconStroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(check);
            break;
        }
        }
    }

private:
    Status status_;
    int angle_ = 0;
};

/// The icon and text of the status on a faint rounded fill, read by screen readers as one text.
class StatusRow final : public QWidget {
public:
    explicit StatusRow(const Model& model) {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(statusSideInset, statusEndInset, statusSideInset, statusEndInset);
        layout->setSpacing(statusSpacing);
        layout->addWidget(new StatusIcon(model.status()), 0, Qt::AlignVCenter);
        QLabel* text = paragraph(model.statusText(), model.status() != Status::on);
        layout->addWidget(text, 1, Qt::AlignVCenter);
        // Gives the row itself the status as its name, because the icon beside the text is only
        // painted and carries no accessible text.
        setAccessibleName(qText(model.statusText()));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), statusRadius, statusRadius);
        painter.fillPath(shape, PanelText::wash(palette(), statusFillAlpha));
    }
};

/// The padlock beside the privacy note, drawn in the note's colour.
class LockIcon final : public QWidget {
public:
    LockIcon() { setFixedSize(accessNotePoints, accessNotePoints); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = PanelText::color(palette(), PanelText::Tone::secondary);
        const double size = accessNotePoints;
        painter.setPen(QPen(color, 1.5));
        painter.setBrush(Qt::NoBrush);
        // Half a turn from three o'clock draws the upper half of the oval. Its middle lies at 0.08
        // + 0.3 = 0.38 of the size, where the two straight legs begin.
        painter.drawArc(QRectF(size * 0.28, size * 0.08, size * 0.44, size * 0.6), 0, 180 * 16);
        painter.drawLine(QPointF(size * 0.28, size * 0.38), QPointF(size * 0.28, size * 0.5));
        painter.drawLine(QPointF(size * 0.72, size * 0.38), QPointF(size * 0.72, size * 0.5));
        painter.setPen(Qt::NoPen);
        // Painted last, so the body covers the ends of the legs: they reach 0.5 of the size, and
        // the body starts at 0.48.
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(size * 0.15, size * 0.48, size * 0.7, size * 0.48), 1.5, 1.5);
    }
};

QWidget* privacyNote() {
    auto* note = new QWidget;
    auto* layout = new QHBoxLayout(note);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(noteSpacing);
    // Aligned to the top so that the padlock stays beside the first line when the note wraps.
    layout->addWidget(new LockIcon, 0, Qt::AlignTop);
    layout->addWidget(paragraph(Model::privacyNote, true), 1);
    return note;
}

} // namespace

AccessibilityView::AccessibilityView(std::shared_ptr<AccessibilitySheetModel> model, Act act, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), act_(std::move(act)),
      title_(OnboardingSheetStyle::title({})), explanation_(paragraph(Model::explanation)),
      layout_(column(*this, fixedWidth)) {
    auto* heading = new QHBoxLayout;
    heading->setSpacing(headingSpacing);
    heading->addWidget(new KestrovaMark(markSize), 0, Qt::AlignVCenter);
    heading->addWidget(title_, 1, Qt::AlignLeft | Qt::AlignVCenter);
    layout_->addLayout(heading);
    layout_->addWidget(explanation_);
    layout_->addWidget(privacyNote());
    // The model may outlive the view.
    model_->setOnChange([view = QPointer(this)] {
        // The guarded pointer becomes null when the view is destroyed, so a later change in the
        // model does nothing here.
        if (view) {
            view->refresh();
        }
    });
    // The first rows are made the same way as later ones, so construction and updates cannot drift
    // apart.
    refresh();
}

void AccessibilityView::refresh() {
    // Later, not now: a button of the old rows may be the one whose click changed the model.
    for (QWidget** old : {&statusRow_, &stuckHint_, &buttons_}) {
        // Deletion waits for the event loop, so the old widget is taken out of the layout and
        // hidden at once; otherwise it would keep its room beside the new one. The pointer is
        // cleared because the hint is not rebuilt every time, and the next refresh would otherwise
        // touch a deleted widget.
        if (*old != nullptr) {
            layout_->removeWidget(*old);
            (*old)->hide();
            (*old)->deleteLater();
            *old = nullptr;
        }
    }
    title_->setText(qText(model_->title()));
    title_->adjustSize();
    explanation_->setVisible(model_->shownExplanation().has_value());

    statusRow_ = new StatusRow(*model_);
    layout_->addWidget(statusRow_);
    // A layout gives no room to a hidden widget, so each new row is shown before fitHeight runs at
    // the end.
    statusRow_->show();
    if (model_->stuck()) {
        stuckHint_ = new QWidget;
        auto* hint = new QVBoxLayout(stuckHint_);
        hint->setContentsMargins(0, 0, 0, 0);
        hint->setSpacing(hintSpacing);
        hint->addWidget(paragraph(Model::stuckHint, true));
        auto* reset = button(Model::resetTitle, this, [this] { run(Model::Action::resetEntry); });
        hint->addWidget(reset, 0, Qt::AlignLeft);
        layout_->addWidget(stuckHint_);
        stuckHint_->show();
    }
    buttons_ = new QWidget;
    QHBoxLayout* row = buttonRow();
    buttons_->setLayout(row);
    for (const Model::Button& shown : model_->buttons()) {
        // The action is copied into the handler, because the loop's reference to the button is
        // gone by the time of a click.
        QPushButton* pushButton = button(shown.title, this, [this, action = shown.action] { run(action); });
        // The model decides which button is the default, so the highlighted one is the one whose
        // action Return runs in keyPressEvent.
        pushButton->setDefault(model_->actionFor(Model::Key::returnKey) == shown.action);
        row->addWidget(pushButton);
    }
    layout_->addWidget(buttons_);
    buttons_->show();
    // Comes last, once the old rows are out of the layout and the new ones are in it.
    fitHeight(*this);
}

void AccessibilityView::run(AccessibilitySheetModel::Action action) const {
    // An empty callback is allowed and makes clicks and keys do nothing; calling it would throw.
    if (act_) {
        act_(action);
    }
}

void AccessibilityView::keyPressEvent(QKeyEvent* event) {
    std::optional<Model::Key> key;
    // Qt reports the main Return key and the keypad's Enter as different keys, and both count as
    // Return here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        key = Model::Key::returnKey;
    } else if (event->key() == Qt::Key_Escape) {
        key = Model::Key::escape;
    }
    const std::optional<Model::Action> action = key ? model_->actionFor(*key) : std::nullopt;
    // Either the key is not one of these or the model has no action for it in its present state.
    // The base class then ignores the event, so a parent can still handle it.
    if (!action) {
        QWidget::keyPressEvent(event);
        return;
    }
    run(*action);
}

} // namespace kestrova::ui
