/*
 * Types, pastes and undoes in the snippet body editor and checks the text it writes to a real
 * snippet store. The rig closes the loop: the editor reports each written body, the rig stores it
 * under the snippet on show, and follow() hands stored text back to the editor. The counts of
 * store changes and beeps tell a real edit from a refused one, and from text that was merely
 * shown.
 */
#include "ui/settings/SnippetBodyEditor.hpp"

#include "engine/snippets/SnippetStore.hpp"
#include "platform/defaults/InMemoryUserDefaults.hpp"
#include "sim/scheduler/SimScheduler.hpp"
#include "ui/feedback/PanelText.hpp"
#include "ui/harness/Typing.hpp"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTextBlock>
#include <QTextLayout>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace kestrova::ui {
namespace {

class CountingBeeper final : public Beeper {
public:
    void beep() override { ++beeps; }
    int beeps = 0;
};

/// The editor over the real snippet store on in-memory defaults, written back as the pane does,
/// beside a button that can take the focus.
struct EditorRig {
    EditorRig() {
        store->setOnChange([this] { ++changes; });
        // Laying the editor and the button out in `window` makes them its children, so they are
        // deleted with it and need no delete of their own.
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        layout->addWidget(button);
        // Writes to whichever snippet `shown` names at that moment, so `shown` has to be right
        // before the editor is used.
        editor->setOnWritten([this](const std::string& body) { (void)store->setBody(shown, body); });
        uitest::showWindow(window);
    }

    /// Adds a snippet with `body` and shows it.
    std::string add(const std::string& body) {
        const std::string id = store->add().id;
        (void)store->setBody(id, body);
        show(id);
        return id;
    }
    void show(const std::string& id) {
        // Set before follow(), so a write made during the switch could not land on the snippet
        // that was shown before.
        shown = id;
        editor->follow(store->library().find(id)->body, id);
    }
    std::string stored() const { return store->library().find(shown)->body; }
    // The anchor goes to `position` and the caret to the end of the selection: placeCaret(15, 6)
    // selects characters 15 to 20 and leaves the caret at 21.
    void placeCaret(int position, int selected = 0) {
        QTextCursor cursor = editor->textCursor();
        cursor.setPosition(position);
        cursor.setPosition(position + selected, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }

    std::shared_ptr<sim::SimScheduler> scheduler = std::make_shared<sim::SimScheduler>();
    std::shared_ptr<SnippetStore> store =
        SnippetStore::make(std::make_shared<platform::InMemoryUserDefaults>(), scheduler,
                           scheduler->mainQueue(), [this] { return "ID" + std::to_string(++ids); });
    int ids = 0;
    int changes = 0;
    std::string shown;
    std::shared_ptr<CountingBeeper> beeper = std::make_shared<CountingBeeper>();
    QWidget window;
    SnippetBodyEditor* editor = new SnippetBodyEditor(beeper);
    QPushButton* button = new QPushButton(QStringLiteral("Insert Cursor Marker"));
};

TEST(SnippetBodyEditor, AtTheLimitTypingAndPastingBeepAndChangeNothingWhileDeletingAndReplacingWork) {
    EditorRig rig;
    // Exactly at the limit of 20000 characters, so a single further one is too many.
    const std::string full(20000, 'e');
    rig.add(full);
    rig.editor->setFocus();
    rig.placeCaret(20000);

    // Three refused edits, a letter, a line break and a paste of two characters, each with one
    // beep of its own.
    QTest::keyClick(rig.editor, Qt::Key_X);
    QTest::keyClick(rig.editor, Qt::Key_Return);
    QApplication::clipboard()->setText(QStringLiteral("ab"));
    uitest::pressCommand(*rig.editor, Qt::Key_V);
    EXPECT_EQ(rig.beeper->beeps, 3);
    EXPECT_EQ(rig.editor->body(), full);
    EXPECT_EQ(rig.stored(), full);

    // Two characters replace two, so the length stays 10 + 2 + 19988 = 20000 and the paste is
    // allowed.
    rig.placeCaret(10, 2);
    uitest::pressCommand(*rig.editor, Qt::Key_V);
    EXPECT_EQ(rig.stored(), std::string(10, 'e') + "ab" + std::string(19988, 'e'))
        << "a paste over a selection";
    // The caret stands after the pasted "ab". Backspace takes the "b" and leaves 19999 characters,
    // so there is room for the "z".
    QTest::keyClick(rig.editor, Qt::Key_Backspace);
    QTest::keyClicks(rig.editor, "z");
    EXPECT_EQ(rig.stored(), std::string(10, 'e') + "az" + std::string(19988, 'e'));
    EXPECT_EQ(rig.beeper->beeps, 3);
}

TEST(SnippetBodyEditor, UndoAfterASwitchCannotBringBackTheOtherSnippetsText) {
    EditorRig rig;
    const std::string first = rig.add("First");
    rig.editor->setFocus();
    rig.placeCaret(5);
    QTest::keyClicks(rig.editor, " draft");
    EXPECT_EQ(rig.stored(), "First draft");

    rig.add("Second");
    // The undo history must not reach back over the switch. Otherwise this would put the first
    // snippet's text into the editor, which would then write it to the second.
    uitest::pressCommand(*rig.editor, Qt::Key_Z);
    EXPECT_EQ(rig.editor->body(), "Second");
    EXPECT_EQ(rig.store->library().find(first)->body, "First draft");
}

TEST(SnippetBodyEditor, ItsOwnWritesAreNotShownAgainAndAMergedChangeKeepsTheCaret) {
    EditorRig rig;
    const std::string id = rig.add("Hello world");
    rig.editor->setFocus();
    rig.placeCaret(5);
    QTest::keyClicks(rig.editor, ",");
    const int changes = rig.changes;
    // Follows the text the editor has itself just written. Setting it again would lose the caret,
    // which stands at 6 after the comma.
    rig.show(id);
    EXPECT_EQ(rig.editor->textCursor().position(), 6) << "typing keeps the caret";

    rig.placeCaret(3);
    // This text is handed straight to the editor and is not in the store. The stored body can
    // therefore stay "Hello, world" only if the editor does not write back what it is shown.
    rig.editor->follow("Hello, brave world", id);
    EXPECT_EQ(rig.editor->body(), "Hello, brave world");
    EXPECT_EQ(rig.editor->textCursor().position(), 3);
    EXPECT_EQ(rig.changes, changes) << "a text shown is not written back";
    EXPECT_EQ(rig.stored(), "Hello, world");
}

TEST(SnippetBodyEditor, InsertCursorMarkerMovesTheMarkerAsOneUndoableChangeAndKeepsTheFocus) {
    EditorRig rig;
    rig.add("Dear {cursor},\nthanks");
    // Selects "thanks", which the marker then replaces. The old marker's 8 characters before it go
    // too, so the new one runs from 7 to 14 and the caret ends at 15.
    rig.placeCaret(15, 6);
    rig.button->setFocus();
    rig.editor->insertCursorMarker();

    EXPECT_EQ(rig.stored(), "Dear ,\n{cursor}");
    EXPECT_EQ(rig.editor->textCursor().position(), 15);
    EXPECT_TRUE(rig.editor->hasFocus());
    // One undo must restore both the removed marker and the replaced word, so the two edits have
    // to form a single step.
    uitest::pressCommand(*rig.editor, Qt::Key_Z);
    EXPECT_EQ(rig.stored(), "Dear {cursor},\nthanks");
}

TEST(SnippetBodyEditor, TintsTheFourMarkersAndNothingLikeThem) {
    EditorRig rig;
    rig.add("{first_name} {Cursor} { cursor} {date}");
    const QColor accent = PanelText::color(rig.editor->palette(), PanelText::Tone::accent);
    std::vector<std::pair<int, int>> tinted;
    // These are the formats laid over the block's layout, not formats of the document's text,
    // which is how a tint can exist without an undo step.
    for (const QTextLayout::FormatRange& range : rig.editor->document()->firstBlock().layout()->formats()) {
        if (range.format.foreground().color() == accent) {
            tinted.emplace_back(range.start, range.length);
        }
    }
    // "{first_name}" takes 0 to 11 and "{date}" 32 to 37. Between them "{Cursor}" fails by its
    // capital and "{ cursor}" by its space.
    EXPECT_EQ(tinted, (std::vector<std::pair<int, int>>{{0, 12}, {32, 6}}));
    EXPECT_FALSE(rig.editor->document()->isUndoAvailable()) << "the tint is no edit";
}

} // namespace
} // namespace kestrova::ui
