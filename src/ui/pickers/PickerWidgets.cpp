#include "ui/pickers/PickerWidgets.hpp"

#include "ui/pickers/PickerStyle.hpp"

#include <QPainter>
#include <QPixmap>

namespace kestrova::ui::PickerWidgets {

QLabel* label(double size, QFont::Weight weight, QWidget* parent) {
    auto* result = new QLabel(parent);
    result->setTextFormat(Qt::PlainText);
    result->setFont(PickerStyle::font(size, weight));
    QPalette palette = result->palette();
    palette.setColor(QPalette::WindowText, PickerStyle::secondaryColour(palette));
    result->setPalette(palette);
    return result;
}

QLabel* searchIcon(int points, int width, QWidget* parent) {
    auto* icon = new QLabel(parent);
    QPixmap pixmap(width, width);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    PickerStyle::paintSymbol(painter, QRectF(pixmap.rect()), "magnifyingglass", points,
                             PickerStyle::secondaryColour(icon->palette()));
    painter.end();
    icon->setPixmap(pixmap);
    icon->setFixedWidth(width);
    icon->setAlignment(Qt::AlignCenter);
    return icon;
}

FieldLineEdit* searchField(double size, std::string_view placeholder, QWidget* parent) {
    auto* field = new FieldLineEdit(parent);
    field->setFrame(false);
    field->setFont(PickerStyle::font(size));
    field->setPlaceholderText(
        QString::fromUtf8(placeholder.data(), static_cast<qsizetype>(placeholder.size())));
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    field->setPalette(palette);
    return field;
}

QFrame* separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::Mid));
    line->setPalette(palette);
    return line;
}

} // namespace kestrova::ui::PickerWidgets
