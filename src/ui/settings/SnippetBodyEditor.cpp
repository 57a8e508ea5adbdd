/*
 * Keeps the text on screen and the stored body in step, in both directions. Keys, pastes, drops
 * and input methods are tried by `admits` before Qt inserts them, and the resulting text leaves
 * through `edited`. In the other direction `follow` calls `show` only for a real difference, with
 * `showing_` raised to keep `edited` silent. Positions and lengths are in UTF-16 units, which
 * cursors and strings share.
 */
#include "ui/settings/SnippetBodyEditor.hpp"

#include "app/settings/BodyEditing.hpp"
#include "core/snippets/SnippetRules.hpp"
#include "ui/feedback/PanelText.hpp"

#include <QKeyEvent>
#include <QMimeData>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

namespace kestrova::ui {

namespace {

constexpr double snippetPoints = 13;
constexpr int editorInset = 5;

// The view borrows the string's buffer, so a temporary passed here lasts only to the end of the
// full expression.
std::u16string_view utf16(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString qt(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

/// The document's text with its block breaks as line feeds, and nothing else changed.
QString rawText(const QTextDocument& document) {
    // `toPlainText` would also turn no-break spaces into ordinary ones, and the body would change
    // just by being read.
    QString text = document.toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

// A block break counts as one position, as its line feed does in `rawText`, so the range can index
// that text directly.
BodyEditing::Range selection(const QTextCursor& cursor) {
    const auto start = static_cast<std::size_t>(cursor.selectionStart());
    return {start, static_cast<std::size_t>(cursor.selectionEnd()) - start};
}

/// Draws the markers in the accent colour; formats of a highlighter never enter the undo history.
class MarkerTint final : public QSyntaxHighlighter {
public:
    MarkerTint(QTextDocument* document, QColor accent) : QSyntaxHighlighter(document) {
        format_.setForeground(accent);
    }

protected:
    void highlightBlock(const QString& text) override {
        // No marker holds a line break, so each block is tinted on its own.
        for (const BodyEditing::Range& range : BodyEditing::tintRanges(utf16(text))) {
            setFormat(static_cast<int>(range.location), static_cast<int>(range.length), format_);
        }
    }

private:
    QTextCharFormat format_;
};

} // namespace

SnippetBodyEditor::SnippetBodyEditor(std::shared_ptr<Beeper> beeper, QWidget* parent)
    : QPlainTextEdit(parent), beeper_(std::move(beeper)) {
    setFont(PanelText::font(snippetPoints));
    setTabChangesFocus(false);
    document()->setDocumentMargin(editorInset);
    setAccessibleName(QStringLiteral("Snippet text"));
    // The document is the highlighter's parent and deletes it.
    new MarkerTint(document(), PanelText::color(palette(), PanelText::Tone::accent));
    connect(this, &QPlainTextEdit::textChanged, this, &SnippetBodyEditor::edited);
}

std::string SnippetBodyEditor::body() const {
    return rawText(*document()).toStdString();
}

void SnippetBodyEditor::follow(const std::string& body, const std::string& id) {
    if (id != shownID_ || body != shownBody_) {
        show(body, id);
    }
}

void SnippetBodyEditor::show(const std::string& body, const std::string& id) {
    // Read first, because setting the text sends the caret back to the start.
    const BodyEditing::Range selected = selection(textCursor());
    showing_ = true;
    // Also drops the undo history, so Undo never brings back another snippet's text.
    setPlainText(QString::fromStdString(body));
    showing_ = false;
    shownBody_ = body;
    if (id != shownID_) {
        shownID_ = id;
        return;
    }
    // The character count includes the closing paragraph separator: "abc" counts 4, which leaves 3
    // as the last valid position.
    const BodyEditing::Range kept =
        BodyEditing::keptSelection(selected, static_cast<std::size_t>(document()->characterCount() - 1));
    QTextCursor cursor = textCursor();
    cursor.setPosition(static_cast<int>(kept.location));
    cursor.setPosition(static_cast<int>(kept.end()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

// Judges the whole text as it would be after the replacement, before the document is touched, so a
// refusal leaves no trace in the undo history.
bool SnippetBodyEditor::admits(const QString& text) {
    if (BodyEditing::accepts(utf16(rawText(*document())),
                             {selection(textCursor()), std::u16string(utf16(text))})) {
        return true;
    }
    beeper_->beep();
    return false;
}

void SnippetBodyEditor::keyPressEvent(QKeyEvent* event) {
    const bool commandHeld = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString typed = lineBreak ? QStringLiteral("\n") : event->text();
    // Backspace carries a control character as its text, so it passes as a deletion without being
    // tried. A tab isn't printable either, but it does insert, and is named for that reason.
    const bool inserts =
        !commandHeld && !typed.isEmpty() && (lineBreak || typed.front().isPrint() || typed == "\t");
    if (inserts && !admits(typed)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void SnippetBodyEditor::insertFromMimeData(const QMimeData* source) {
    // Pastes and drops both arrive here, as plain text only.
    if (source->hasText() && admits(source->text())) {
        QPlainTextEdit::insertFromMimeData(source);
    }
}

void SnippetBodyEditor::inputMethodEvent(QInputMethodEvent* event) {
    // Text still being composed isn't in the document yet; only a commit is tried.
    if (event->commitString().isEmpty() || admits(event->commitString())) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // A refused commit still passes its preedit state on, with no commit string, or the view would
    // go on showing the old composition.
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&composing);
}

void SnippetBodyEditor::insertCursorMarker() {
    std::u16string text(utf16(rawText(*document())));
    const BodyEditing::MarkerPlan plan = BodyEditing::insertCursorMarker(text, selection(textCursor()));
    QTextCursor cursor(document());
    bool inserted = false;
    // One edit block: the removals and the insertion are undone together.
    cursor.beginEditBlock();
    // Each edit is tried against `text`, which is advanced along with the document, so later
    // ranges are measured in what the earlier edits left.
    for (const BodyEditing::Edit& edit : plan.edits) {
        if (!BodyEditing::accepts(text, edit)) {
            beeper_->beep();
            continue;
        }
        cursor.setPosition(static_cast<int>(edit.range.location));
        cursor.setPosition(static_cast<int>(edit.range.end()), QTextCursor::KeepAnchor);
        cursor.insertText(qt(edit.replacement));
        text = BodyEditing::applying(text, edit);
        // True only if the plan's last edit went in; otherwise the caret stays where it was.
        inserted = &edit == &plan.edits.back();
    }
    cursor.endEditBlock();
    if (inserted) {
        cursor.setPosition(static_cast<int>(plan.caret));
        setTextCursor(cursor);
    }
    setFocus();
}

void SnippetBodyEditor::edited() {
    if (showing_) {
        return;
    }
    std::string written = body();
    if (SnippetRules::isBodyTooLong(written)) {
        // An edit the gate could not see beforehand (a deletion that splits a character in
        // several) goes back rather than be refused by the store.
        beeper_->beep();
        // Undoing changes the text and so calls this method again, and that inner call records the
        // restored body.
        undo();
        return;
    }
    // Recorded before the callback runs, so a redraw it causes finds the same text in `follow` and
    // leaves the caret alone.
    shownBody_ = written;
    if (written_) {
        written_(written);
    }
}

} // namespace kestrova::ui
