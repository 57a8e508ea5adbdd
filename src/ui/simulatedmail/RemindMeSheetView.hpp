#pragma once

// Mail's Remind Me sheet, drawn as a sheet hanging from the top of the simulated Mail's window over
// what the window shows: its title, a date field and a time field, and Cancel and Schedule. The
// fields take clicks and typing as any date field does, and tell what the person set; Return and
// Escape typed while a field has the keyboard pass on to the window, so they reach Mail as every
// other key does. The buttons never take the keyboard.

#include <QFrame>
#include <functional>

class QDateEdit;
class QLabel;
class QPushButton;
class QTimeEdit;

namespace kestrova::ui {

class RemindMeSheetView final : public QFrame {
public:
    /// What the sheet shows.
    struct Shown {
        /// The date and time of its fields, in seconds since 1970.
        double date = 0;
        QString title;
        QString scheduleTitle;
        QString cancelTitle;
        bool scheduleShown = true;
        bool scheduleEnabled = true;
    };

    /// Hangs hidden from the top of `parent`, centred, and follows its width. `dateSet` hears the
    /// date and time the person set in the fields; `answered` hears a click on Schedule (true) or
    /// Cancel (false).
    RemindMeSheetView(QWidget* parent, std::function<void(double date)> dateSet,
                      std::function<void(bool schedules)> answered);

    /// Shows the sheet as `shown` says.
    void present(const Shown& shown);
    /// Hides the sheet; the window gets back the keyboard a field of the sheet had.
    void dismiss();

    /// What the fields and buttons show, for a person reading it: "Remind Me: <date> <time>
    /// [Cancel] [Schedule]".
    QString text() const;

    QDateEdit& dateField() const { return *dateField_; }
    QTimeEdit& timeField() const { return *timeField_; }
    QPushButton& scheduleButton() const { return *schedule_; }
    QPushButton& cancelButton() const { return *cancel_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Where the sheet hangs in its parent: centred, at the top.
    void place();
    /// The date and time the fields show, in seconds since 1970.
    double fieldsDate() const;

    std::function<void(double date)> dateSet_;
    QLabel* title_;
    QDateEdit* dateField_;
    QTimeEdit* timeField_;
    QPushButton* cancel_;
    QPushButton* schedule_;
};

} // namespace kestrova::ui
