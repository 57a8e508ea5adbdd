#pragma once

#include <QString>
#include <QWidget>
#include <string_view>

namespace kestrova::ui::help {

/// A key in the help overlay: its text in the monospaced font over a rounded cap with an edge,
/// 20 points high and at least as wide.
class HelpKeyCap final : public QWidget {
public:
    explicit HelpKeyCap(std::string_view text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

} // namespace kestrova::ui::help
