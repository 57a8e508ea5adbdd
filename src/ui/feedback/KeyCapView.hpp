#pragma once

#include <QWidget>
#include <string_view>

class QLabel;

namespace kestrova::ui::feedback {

/// A key drawn as a small rounded cap in the toast and the legend: the key's text in semibold over
/// a faint fill with a faint edge.
class KeyCapView final : public QWidget {
public:
    KeyCapView(std::string_view text, double fontSize, QWidget* parent = nullptr);

    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_;
};

} // namespace kestrova::ui::feedback
