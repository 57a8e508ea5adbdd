#pragma once

#include "app/ports/Beeper.hpp"

#include <QPlainTextEdit>
#include <functional>
#include <memory>
#include <string>

namespace kestrova::ui {

/// The body of the snippet shown in the Snippets pane. Every edit passes one gate that refuses,
/// with a beep, a text over the body's length limit; the four markers are tinted without entering
/// the undo history; a text shown from the store is never written back, and the undo history
/// starts afresh with each snippet.
class SnippetBodyEditor final : public QPlainTextEdit {
public:
    /// Told every text the user's edits give.
    using Written = std::function<void(const std::string& body)>;

    explicit SnippetBodyEditor(std::shared_ptr<Beeper> beeper, QWidget* parent = nullptr);

    void setOnWritten(Written written) { written_ = std::move(written); }

    /// The pane's body and snippet id at every redraw: a different snippet, or a text that differs
    /// from the one shown (a change from another machine), is shown; the editor's own writes are
    /// not shown again, so typing keeps the caret.
    void follow(const std::string& body, const std::string& id);
    /// Puts the one cursor marker where the caret or selection is, as one undoable change, and
    /// leaves the keyboard focus in the body.
    void insertCursorMarker();

    /// The text as the store keeps it.
    std::string body() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    /// Shows `body` without writing it back; the selection stays when the snippet does.
    void show(const std::string& body, const std::string& id);
    /// Whether replacing the selection by `text` keeps the body within the limit; beeps if not.
    bool admits(const QString& text);
    void edited();

    std::shared_ptr<Beeper> beeper_;
    Written written_;
    std::string shownID_;
    /// What the view holds as last shown or written, so its own writes are recognised.
    std::string shownBody_;
    bool showing_ = false;
};

} // namespace kestrova::ui
