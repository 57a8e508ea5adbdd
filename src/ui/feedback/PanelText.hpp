#pragma once

// The labels and colours the feedback panel and the help overlay share: one-line plain-text
// labels in the system font at a size in points, and the system's label colours.

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QString>
#include <string_view>

namespace kestrova::ui::PanelText {

enum class Tone { label, secondary, accent };

/// The system font at `points` (one point a pixel, as panels are placed) in `weight`.
QFont font(double points, QFont::Weight weight = QFont::Normal);
/// The colour of a tone under `palette`.
QColor color(const QPalette& palette, Tone tone);
/// A one-line label that shows `text` literally, never as markup, clipped rather than wrapped.
QLabel* label(std::string_view text, double points, QFont::Weight weight = QFont::Normal,
              Tone tone = Tone::label, QWidget* parent = nullptr);
/// The label colour at `alpha`, for fills and edges that follow the light or dark appearance.
QColor wash(const QPalette& palette, double alpha);

} // namespace kestrova::ui::PanelText
