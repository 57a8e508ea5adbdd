/*
 * Draws the Remind Me sheet over the top of its parent and passes on what the person does with it.
 * `present` fills it from the values given and shows it; an edited field goes out through
 * `dateSet_`, and a button through `answered`. A click does not close the sheet: it stays until
 * `dismiss` is called. The event filter keeps it centred as the parent resizes and sends Return
 * and Escape past the fields to the window.
 */
#include "ui/simulatedmail/RemindMeSheetView.hpp"

#include <QApplication>
#include <QDateEdit>
#include <QDateTime>
#include <QEvent>
#include <QFormLayout>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrova::ui {

namespace {

/// The width Mail gives the sheet.
constexpr int sheetWidth = 460;

QPushButton* makeButton(QWidget* parent) {
    auto* button = new QPushButton(parent);
    // The keyboard stays with the window, whose keys go through the event services to Mail.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

RemindMeSheetView::RemindMeSheetView(QWidget* parent, std::function<void(double date)> dateSet,
                                     std::function<void(bool schedules)> answered)
    : QFrame(parent), dateSet_(std::move(dateSet)), title_(new QLabel(this)), dateField_(new QDateEdit(this)),
      timeField_(new QTimeEdit(this)), cancel_(makeButton(this)), schedule_(makeButton(this)) {
    setObjectName(QStringLiteral("remindMeSheet"));
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 110));
    setGraphicsEffect(shadow);

    title_->setTextFormat(Qt::PlainText);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    // Click focus keeps the Tab key from moving the keyboard into a field. With keyboard tracking
    // off, a field reports its value once an entry is finished, not at each digit typed.
    for (QAbstractSpinBox* field : std::initializer_list<QAbstractSpinBox*>{dateField_, timeField_}) {
        field->setFocusPolicy(Qt::ClickFocus);
        field->setKeyboardTracking(false);
        field->installEventFilter(this);
    }
    dateField_->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
    // Mail's field shows hours and minutes only, in the way the locale writes them.
    timeField_->setDisplayFormat(
        QLocale().timeFormat(QLocale::ShortFormat).remove(QRegularExpression(QStringLiteral("[:.]ss?"))));
    // Both fields share this, since together they make one date: changing either sends the day and
    // the time.
    const auto fieldChanged = [this] { dateSet_(fieldsDate()); };
    connect(dateField_, &QDateEdit::dateChanged, this, fieldChanged);
    connect(timeField_, &QTimeEdit::timeChanged, this, fieldChanged);
    connect(cancel_, &QPushButton::clicked, this, [answered] { answered(false); });
    connect(schedule_, &QPushButton::clicked, this, [answered] { answered(true); });
    schedule_->setDefault(true);

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("Date:"), dateField_);
    fields->addRow(QStringLiteral("Time:"), timeField_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel_);
    buttons->addWidget(schedule_);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    column->addWidget(title_);
    column->addLayout(fields);
    column->addLayout(buttons);

    // `parent` must not be null: it is watched here for resizes, and `place` measures against it.
    parent->installEventFilter(this);
    hide();
}

// May be called again while the sheet is up: texts, button states and a changed date are updated
// in place.
void RemindMeSheetView::present(const Shown& shown) {
    title_->setText(shown.title);
    cancel_->setText(shown.cancelTitle);
    schedule_->setText(shown.scheduleTitle);
    schedule_->setVisible(shown.scheduleShown);
    schedule_->setEnabled(shown.scheduleEnabled);
    // Only a change the person made goes back to Mail, not what Mail shows.
    const QDateTime date = QDateTime::fromSecsSinceEpoch(static_cast<qint64>(shown.date));
    // Compared to the minute, because the field shows no seconds: 09:30:45 against a field at
    // 09:30 is no change. The fields are then not set again, which leaves a half-typed entry
    // alone.
    if (date.date() != dateField_->date() || date.time().hour() != timeField_->time().hour() ||
        date.time().minute() != timeField_->time().minute()) {
        // Both fields are blocked before either is set; otherwise the first one would report the
        // new day with the old time.
        const QSignalBlocker dateBlocker(dateField_);
        const QSignalBlocker timeBlocker(timeField_);
        dateField_->setDate(date.date());
        timeField_->setTime(date.time());
    }
    // Only a hidden sheet is placed and raised, and it is placed before it shows so that it does
    // not appear elsewhere first.
    if (isHidden()) {
        place();
        show();
        raise();
    }
}

void RemindMeSheetView::dismiss() {
    if (isHidden()) {
        return;
    }
    // Asked before hiding, because hiding a widget takes the focus away from the fields inside it.
    const bool hadKeyboard = isAncestorOf(QApplication::focusWidget());
    hide();
    // Only a keyboard that was in the sheet is handed back to the window; focus elsewhere is not
    // disturbed.
    if (hadKeyboard) {
        parentWidget()->window()->setFocus();
    }
}

// Writes the sheet as one line, such as "Title: date time [Cancel] [Schedule (disabled)]", with
// the field texts as they stand.
QString RemindMeSheetView::text() const {
    QString shown = title_->text() + QStringLiteral(": ") + dateField_->text() + QLatin1Char(' ') +
                    timeField_->text() + QStringLiteral(" [") + cancel_->text() + QLatin1Char(']');
    // Asks whether the button would show if the sheet did, so the line is the same while the sheet
    // is hidden.
    if (schedule_->isVisibleTo(this)) {
        shown += QStringLiteral(" [") + schedule_->text() + (schedule_->isEnabled() ? "" : " (disabled)") +
                 QLatin1Char(']');
    }
    return shown;
}

bool RemindMeSheetView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden()) {
        place();
    }
    // A field takes what it is typed, but Return and Escape answer the sheet: they go on to the
    // window as keys that reach Mail, once the field has taken what was typed before them.
    const bool isKey = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    if (isKey && (watched == dateField_ || watched == timeField_)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            // The press alone commits the typed text, which may call `dateSet_`, so the new date
            // is out before the key reaches the window. The release has nothing left to commit.
            if (event->type() == QEvent::KeyPress) {
                static_cast<QAbstractSpinBox*>(watched)->interpretText();
            }
            // Both steps are needed: returning true keeps the key from the field, and ignoring the
            // event lets Qt offer it to the parent widgets.
            event->ignore();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void RemindMeSheetView::place() {
    // A title or buttons too wide for the usual width make the sheet wider instead of being cut
    // off.
    resize(std::max(sheetWidth, sizeHint().width()), sizeHint().height());
    // Centred against the top edge: in a parent 1000 wide, a sheet 460 wide stands at 270.
    move((parentWidget()->width() - width()) / 2, 0);
}

// Seconds since 1970, with the fields read as local time, just as `present` fills them.
double RemindMeSheetView::fieldsDate() const {
    return static_cast<double>(QDateTime(dateField_->date(), timeField_->time()).toSecsSinceEpoch());
}

} // namespace kestrova::ui
