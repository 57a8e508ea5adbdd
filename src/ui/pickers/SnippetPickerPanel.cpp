#include "ui/pickers/SnippetPickerPanel.hpp"

#include "ui/pickers/PickerHooks.hpp"
#include "ui/pickers/PickerStyle.hpp"
#include "ui/pickers/PickerWidgets.hpp"

#include <QHBoxLayout>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace kestrova::ui {

namespace {

using PickerWidgets::qtText;

/// The list's own inset above its first line and below its last.
constexpr double listInset = 10;
constexpr double pickerTextSize = 13;

QColor toneColour(TextRun::Tone tone, const QPalette& palette) {
    switch (tone) {
    case TextRun::Tone::primary:
        return palette.color(QPalette::Active, QPalette::Text);
    case TextRun::Tone::secondary:
        return PickerStyle::secondaryColour(palette);
    case TextRun::Tone::accent:
        return palette.color(QPalette::Active, QPalette::Highlight);
    }
    return palette.color(QPalette::Active, QPalette::Text);
}

/// The runs as a document of plain text with one character format a run: never parsed as markup.
void fill(QTextDocument& document, const std::vector<TextRun>& runs, const QPalette& palette) {
    document.clear();
    document.setDefaultFont(PickerStyle::font(pickerTextSize));
    QTextCursor cursor(&document);
    for (const TextRun& run : runs) {
        QTextCharFormat format;
        format.setFont(PickerStyle::font(pickerTextSize));
        format.setForeground(toneColour(run.tone, palette));
        cursor.insertText(QString::fromStdString(run.text), format);
    }
}

} // namespace

SnippetPickerPanel::SnippetPickerPanel()
    : panel_(std::make_shared<KeyPanel>(static_cast<int>(SnippetLines::panelWidth))) {
    build();
}

SnippetPickerPanel::~SnippetPickerPanel() = default;

void SnippetPickerPanel::build() {
    QWidget* content = panel_->background().contentWidget();
    QVBoxLayout* column = PickerWidgets::column(*panel_);

    const PickerWidgets::SearchHeader header =
        PickerWidgets::searchHeader(SnippetLines::placeholder, SnippetLines::searchLabel, content);
    field_ = header.field;
    column->addWidget(header.header);
    column->addWidget(PickerWidgets::separator(content));

    auto* body = new QHBoxLayout();
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    const PickerWidgets::StatusList list = PickerWidgets::statusList(listInset, content);
    list_ = list.list;
    status_ = list.status;
    list.area->setFixedWidth(listWidth);
    model_ = new SnippetLinesModel(list_);
    list_->setModel(model_);
    list_->setItemDelegate(new SnippetLineDelegate(list_));
    list_->setAccessibleName(qtText(SnippetLines::listLabel));
    body->addWidget(list.area);
    body->addWidget(PickerWidgets::verticalSeparator(content));
    body->addWidget(buildPreview(content), 1);
    column->addLayout(body, 1);
    column->addWidget(PickerWidgets::separator(content));

    const PickerWidgets::Footer footer = PickerWidgets::footer(SnippetLines::footerHint, content);
    footer_ = footer.hint;
    footerRight_ = footer.right;
    column->addWidget(footer.bar);

    PickerHooks::forward(*panel_, *field_, hooks_);
    PickerHooks::forwardCommandKeys(*panel_, hooks_);
    QObject::connect(list_, &QListView::clicked, list_, [this](const QModelIndex& index) {
        const SnippetLine* line = SnippetLinesModel::lineAt(index);
        if (line && !line->asHeading() && hooks_.onClick) {
            hooks_.onClick(index.row());
        }
    });
}

QWidget* SnippetPickerPanel::buildPreview(QWidget* parent) {
    auto* preview = new QWidget(parent);
    auto* column = new QVBoxLayout(preview);
    column->setContentsMargins(18, 16, 12, 12);
    column->setSpacing(0);
    previewName_ = PickerWidgets::label(15, QFont::DemiBold, preview);
    previewName_->setPalette(parent->palette());
    previewNote_ = PickerWidgets::label(12, QFont::Normal, preview);
    previewText_ = new QTextEdit(preview);
    previewText_->setReadOnly(true);
    previewText_->setAcceptRichText(false);
    previewText_->setTextInteractionFlags(Qt::NoTextInteraction);
    previewText_->setFocusPolicy(Qt::NoFocus);
    previewText_->setFrameShape(QFrame::NoFrame);
    previewText_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    previewText_->document()->setDocumentMargin(0);
    previewText_->setAccessibleName(qtText(SnippetLines::textLabel));
    QPalette transparent = previewText_->palette();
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

void SnippetPickerPanel::setChord(const KeyChord& chord) {
    footerRight_->setText(QString::fromStdString(SnippetLines::chordHint(chord)));
}

void SnippetPickerPanel::show(const std::vector<SnippetLine>& lines, const std::optional<std::string>& status,
                              std::optional<int> highlight) {
    model_->setLines(lines, list_->rowsInView());
    panel_->background().contentWidget()->layout()->activate();
    PickerWidgets::showStatus(*status_, status);
    setHighlight(highlight);
}

void SnippetPickerPanel::setHighlight(std::optional<int> line) {
    const std::vector<SnippetLine>& lines = model_->lines();
    if (!line || *line < 0 || *line >= static_cast<int>(lines.size()) ||
        lines[static_cast<std::size_t>(*line)].asHeading()) {
        list_->highlight({});
        if (hooks_.onHighlight) {
            hooks_.onHighlight(std::nullopt);
        }
        return;
    }
    const bool belowHeading = *line > 0 && lines[static_cast<std::size_t>(*line - 1)].asHeading();
    list_->highlight(model_->index(*line), belowHeading ? model_->index(*line - 1) : QModelIndex());
    if (hooks_.onHighlight) {
        hooks_.onHighlight(line);
    }
}

std::optional<int> SnippetPickerPanel::selectedLine() const {
    return list_->selectedRow();
}

void SnippetPickerPanel::preview(const SnippetPreview& preview) {
    if (previewed_ == preview) {
        return;
    }
    previewed_ = preview;
    previewName_->setText(QString::fromStdString(preview.name));
    previewNote_->setText(QString::fromStdString(preview.note));
    fill(*previewText_->document(), preview.text, previewText_->palette());
    previewText_->verticalScrollBar()->setValue(0);
}

std::string SnippetPickerPanel::fieldText() const {
    return field_->text().toStdString();
}

void SnippetPickerPanel::setFieldText(const std::string& text) {
    field_->setText(QString::fromStdString(text));
}

} // namespace kestrova::ui
