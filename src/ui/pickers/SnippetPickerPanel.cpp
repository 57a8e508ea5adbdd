/*
 * Builds the snippet picker's window contents and fills them. The constructor stacks the search
 * header, a body with the list at the left and the preview at the right, and the footer. After
 * that show() replaces the lines, preview() replaces the text at the right and setChord() the
 * footer's right label, each without touching the others' widgets. The preview remembers what it
 * last showed and does nothing when given the same again.
 */
#include "ui/pickers/SnippetPickerPanel.hpp"

#include "ui/pickers/PickerStyle.hpp"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

using PickerWidgets::qtText;

constexpr double pickerTextSize = 13;

// Colours are taken from the active group, so the text keeps them when the window is not the
// active one.
QColor toneColour(TextRun::Tone tone, const QPalette& palette) {
    switch (tone) {
    case TextRun::Tone::primary:
        return palette.color(QPalette::Active, QPalette::Text);
    case TextRun::Tone::secondary:
        return PickerStyle::secondaryColour(palette);
    case TextRun::Tone::accent:
        return palette.color(QPalette::Active, QPalette::Highlight);
    }
    // Reached only by a value outside the enumeration, which is drawn as primary text.
    return palette.color(QPalette::Active, QPalette::Text);
}

/// The runs as a document of plain text with one character format a run: never parsed as markup.
void fill(QTextDocument& document, const std::vector<TextRun>& runs, const QPalette& palette) {
    document.clear();
    document.setDefaultFont(PickerStyle::font(pickerTextSize));
    QTextCursor cursor(&document);
    // Each run is inserted at the cursor, which moves on past it, so the runs follow one another
    // in order with no separator added. Any line break has to be in a run's own text.
    for (const TextRun& run : runs) {
        QTextCharFormat format;
        format.setFont(PickerStyle::font(pickerTextSize));
        format.setForeground(toneColour(run.tone, palette));
        cursor.insertText(QString::fromStdString(run.text), format);
    }
}

} // namespace

SnippetPickerPanel::SnippetPickerPanel() : PickerListPanel(SnippetLines::panelWidth) {
    const PickerWidgets::SearchHeader header =
        PickerWidgets::searchHeader(SnippetLines::placeholder, SnippetLines::searchLabel, content());
    addHeader(header.header, header.field);

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    QWidget* lines = makeList<SnippetLineDelegate>();
    // The list keeps its 290 points; the preview has the stretch of 1 and takes what the separator
    // leaves of the panel's width.
    lines->setFixedWidth(listWidth);
    list().setAccessibleName(qtText(SnippetLines::listLabel));
    body->addWidget(lines);
    body->addWidget(PickerWidgets::verticalSeparator(content()));
    body->addWidget(buildPreview(content()), 1);
    column().addLayout(body, 1);
    // setChord() and the footer accessors go through these pointers, so nothing may call them
    // before this.
    footer_ = addFooter(SnippetLines::footerHint);
}

QWidget* SnippetPickerPanel::buildPreview(QWidget* parent) {
    auto* preview = new QWidget(parent);
    auto* column = new QVBoxLayout(preview);
    column->setContentsMargins(18, 16, 12, 12);
    column->setSpacing(0);
    previewName_ = PickerWidgets::label(15, QFont::DemiBold, preview);
    // The label comes in the secondary colour; the parent's palette gives the name the ordinary
    // text colour, so that it stands out from the note below.
    previewName_->setPalette(parent->palette());
    previewNote_ = PickerWidgets::label(12, QFont::Normal, preview);
    previewText_ = new QTextEdit(preview);
    previewText_->setReadOnly(true);
    previewText_->setAcceptRichText(false);
    // With no interaction and no focus, the text cannot be selected or take the keyboard from the
    // search field.
    previewText_->setTextInteractionFlags(Qt::NoTextInteraction);
    previewText_->setFocusPolicy(Qt::NoFocus);
    previewText_->setFrameShape(QFrame::NoFrame);
    previewText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewText_->document()->setDocumentMargin(0);
    previewText_->setAccessibleName(qtText(SnippetLines::textLabel));
    QPalette transparent = previewText_->palette();
    // Both the transparent base and the viewport's missing fill are needed for the panel behind to
    // show through.
    transparent.setColor(QPalette::Base, Qt::transparent);
    previewText_->setPalette(transparent);
    previewText_->viewport()->setAutoFillBackground(false);
    column->addWidget(previewName_);
    column->addSpacing(2);
    column->addWidget(previewNote_);
    column->addSpacing(12);
    column->addWidget(previewText_, 1);
    return preview;
}

void SnippetPickerPanel::setChord(const std::string& chord) {
    footer_.right->setText(QString::fromStdString(SnippetLines::chordHint(chord)));
}

void SnippetPickerPanel::show(const std::vector<SnippetLine>& lines, const std::optional<std::string>& status,
                              std::optional<int> highlight) {
    // The rows in view are counted before the new lines go in; settle() then applies the status
    // and the highlight to the new list.
    model_->setLines(lines, list().rowsInView());
    settle(SnippetLines::rowHeight, status, highlight);
}

void SnippetPickerPanel::preview(const SnippetPreview& preview) {
    if (previewed_ == preview) {
        return;
    }
    previewed_ = preview;
    previewName_->setText(QString::fromStdString(preview.name));
    previewNote_->setText(QString::fromStdString(preview.note));
    fill(*previewText_->document(), preview.text, previewText_->palette());
    // A new snippet starts at its first line, even if the last one was scrolled down.
    previewText_->verticalScrollBar()->setValue(0);
}

} // namespace kestrova::ui
