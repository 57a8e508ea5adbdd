/*
 * Builds a window that shows a report's text under an editable note, and hands what the person
 * does there to whoever presented it. The controller holds a `WindowView`, which turns its strings
 * into Qt's and passes its calls on to the window; the other way, edits and button presses run the
 * callbacks that `present` stored. The report's text is two blocks end to end, and the length of
 * the first is kept so that `showNoteBlock` can swap that block alone. `present` comes first, for
 * it sets the text, the length and the callbacks.
 */
#include "ui/diagnostics/DiagnosticsReportWindow.hpp"

#include "ui/feedback/PanelText.hpp"
#include "ui/panels/WindowManager.hpp"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTextBlock>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

constexpr int spacing = 12;
constexpr int padding = 20;
constexpr int noteHeight = 72;
constexpr int leastWidth = 560;
constexpr int leastHeight = 480;
constexpr int reportInset = 6;
constexpr double smallerBy = 2;
// These sentences speak for the report's contents, so a change to what goes into the report has to
// be checked against them.
constexpr std::string_view explanation =
    "This is everything in the report. It stays on this Mac until you save it or email it. It holds no "
    "messages, subjects or mailbox names.";

// Wraps to the width it is given, where PanelText::label holds to one line. It is made without a
// parent and gets one from the layout it is added to.
QLabel* wrappingLabel(std::string_view text, const QFont& font, PanelText::Tone tone) {
    auto* label = new QLabel(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, PanelText::color(palette, tone));
    label->setPalette(palette);
    return label;
}

/// Owns one window for the controller and lets it go once Qt is done with the event at hand, for
/// the controller drops its view from inside the window's own button presses.
class WindowView final : public DiagnosticsReportView {
public:
    explicit WindowView(DiagnosticsReportWindow* window) : window_(window) {}
    // The pointer clears itself if the window is destroyed elsewhere, so it is not deleted twice.
    // Hiding it first takes it off the screen at once, while the deletion waits for the event
    // loop.
    ~WindowView() override {
        if (window_ != nullptr) {
            window_->hide();
            window_->deleteLater();
        }
    }

    void present(const std::string& noteBlock, const std::string& facts, Actions actions) override {
        window_->present(QString::fromStdString(noteBlock), QString::fromStdString(facts),
                         std::move(actions));
    }
    void showNoteBlock(const std::string& noteBlock) override {
        window_->showNoteBlock(QString::fromStdString(noteBlock));
    }
    void close() override { window_->close(); }
    SavePanel& savePanel() override { return window_->savePanel(); }

private:
    QPointer<DiagnosticsReportWindow> window_;
};

} // namespace

// `makeSavePanel` runs while the note, the report and the buttons are still null, so it can take
// the window as a parent but must not reach for those fields.
DiagnosticsReportWindow::DiagnosticsReportWindow(std::function<void()> terminate,
                                                 const MakeSavePanel& makeSavePanel)
    : EditingWindow(std::move(terminate)), savePanel_(makeSavePanel(*this)) {
    // Made here, not among the initialisers: the window already filters the application's events
    // while they are made, and reads `note_` there.
    note_ = new QPlainTextEdit;
    report_ = new QPlainTextEdit;
    cancel_ = new QPushButton(QStringLiteral("Cancel"));
    save_ = new QPushButton(QStringLiteral("Save…"));
    email_ = new QPushButton(QStringLiteral("Email to Support"));
    setWindowTitle(QStringLiteral("Diagnostics Report"));
    // Titled, closable and resizable, with no button to minimise it.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setMinimumSize(leastWidth, leastHeight);
    resize(width, height);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(spacing);
    layout->setContentsMargins(padding, padding, padding, padding);
    QFont headline = font();
    headline.setBold(true);
    layout->addWidget(wrappingLabel("What went wrong?", headline, PanelText::Tone::label));

    note_->setFixedHeight(noteHeight);
    // Tab moves on to the next field instead of typing a tab into the note.
    note_->setTabChangesFocus(true);
    note_->setAccessibleName(QStringLiteral("What went wrong?"));
    layout->addWidget(note_);

    QFont callout = font();
    callout.setPointSizeF(callout.pointSizeF() - 1);
    layout->addWidget(wrappingLabel(explanation, callout, PanelText::Tone::secondary));

    // The small system size: two points under the window's own font.
    QFont monospaced = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    monospaced.setPointSizeF(font().pointSizeF() - smallerBy);
    report_->setReadOnly(true);
    report_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // `showNoteBlock` edits this document again and again; with undo on, each of those edits would
    // be kept in a history nobody can use.
    report_->setUndoRedoEnabled(false);
    report_->setFont(monospaced);
    report_->document()->setDocumentMargin(reportInset);
    report_->setAccessibleName(QStringLiteral("Report"));
    // The stretch gives the report all the height the window gains, since the note's height is
    // fixed.
    layout->addWidget(report_, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(email_);
    email_->setDefault(true);
    layout->addLayout(buttons);

    // Before `present` there are no callbacks, so an edit made then is passed over.
    connect(note_, &QPlainTextEdit::textChanged, this, [this] {
        if (actions_.noteChanged) {
            actions_.noteChanged(note_->toPlainText().toStdString());
        }
    });
    // Takes which action to run, not the action itself, and looks it up at each press. The buttons
    // are connected before `present` fills `actions_`, and a later `present` can change the
    // callbacks without connecting anything again.
    const auto forward = [this](std::function<void()> DiagnosticsReportView::Actions::*action) {
        return [this, action] {
            if (actions_.*action) {
                (actions_.*action)();
            }
        };
    };
    connect(cancel_, &QPushButton::clicked, this, forward(&DiagnosticsReportView::Actions::cancel));
    connect(save_, &QPushButton::clicked, this, forward(&DiagnosticsReportView::Actions::save));
    connect(email_, &QPushButton::clicked, this, forward(&DiagnosticsReportView::Actions::email));
    // The shortcuts click the buttons rather than run the actions, so key and mouse take one path
    // and a disabled button ignores both.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, cancel_, &QPushButton::click);
    // Qt tells the main Return key from the keypad's Enter, so each needs a shortcut of its own.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto* shortcut = new QShortcut(QKeySequence(key), this);
        connect(shortcut, &QShortcut::activated, email_, &QPushButton::click);
    }
}

// The view takes over the bare pointer, and its destructor lets the window go. `makeSavePanel` is
// used during construction and not kept.
std::unique_ptr<DiagnosticsReportView> DiagnosticsReportWindow::makeView(std::function<void()> terminate,
                                                                         MakeSavePanel makeSavePanel) {
    return std::make_unique<WindowView>(new DiagnosticsReportWindow(std::move(terminate), makeSavePanel));
}

// Replaces the report and the callbacks but leaves the text already in the note as it stands.
void DiagnosticsReportWindow::present(const QString& noteBlock, const QString& facts,
                                      DiagnosticsReportView::Actions actions) {
    actions_ = std::move(actions);
    // Set as plain text: the report holds Mail's identifiers and crash texts.
    report_->setPlainText(noteBlock + facts);
    // Counted in UTF-16 units, as cursor positions are: a letter or a line break is one, an emoji
    // beyond the basic plane two.
    noteBlockLength_ = noteBlock.size();
    // Placed before it is shown, so that the window does not jump once it is visible.
    centre();
    WindowManager::present(*this);
    note_->setFocus();
}

// Selects the old block from the start of the text and types the new one over it. With an old
// block of 10 units and a new one of 14, positions 0 to 10 are replaced and the facts move on by
// 4. An old length of zero selects nothing, so the new block is simply put in front.
void DiagnosticsReportWindow::showNoteBlock(const QString& noteBlock) {
    QScrollBar* bar = report_->verticalScrollBar();
    const int scrolled = bar->value();
    QTextCursor cursor(report_->document());
    cursor.setPosition(0);
    cursor.setPosition(static_cast<int>(noteBlockLength_), QTextCursor::KeepAnchor);
    cursor.insertText(noteBlock);
    // The next call selects by this length; a stale one would cut into the facts or leave part of
    // the old block behind.
    noteBlockLength_ = noteBlock.size();
    // The bar holds the value to its new range, so a text that became shorter ends at its last
    // line.
    bar->setValue(scrolled);
}

bool DiagnosticsReportWindow::eventFilter(QObject* receiver, QEvent* event) {
    // Return in the note starts a new line rather than the e-mail.
    if (receiver == note_ && event->type() == QEvent::ShortcutOverride) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Qt sends this event before it tries a shortcut. Accepting it has the key delivered
            // as an ordinary press, so the window's own Return and Enter shortcuts do not fire
            // while the note is being typed in.
            event->accept();
            return true;
        }
    }
    return EditingWindow::eventFilter(receiver, event);
}

// Centres on the primary screen's area free of panels and docks: a window of 680 by 620 in an area
// of 1440 by 900 at the origin goes to 380, 140. With no screen it stays where it is.
void DiagnosticsReportWindow::centre() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return;
    }
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

} // namespace kestrova::ui
