#pragma once

#include <QWidget>

namespace kestrova::ui::feedback {

/// A vertical hairline between groups of a row.
class RuleView final : public QWidget {
public:
    explicit RuleView(int height, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kestrova::ui::feedback
