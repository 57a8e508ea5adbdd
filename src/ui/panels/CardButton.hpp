#pragma once

#include <QPushButton>

namespace kestrova::ui {

/// The rounded push button of the floating cards. A prominent one (the card's main action) has the
/// accent colour behind a white title; a secondary one has a grey title and shows a faint
/// background only while pressed. It never takes keyboard focus, and its first click acts although
/// the card's window is never active.
class CardButton final : public QPushButton {
public:
    static constexpr int height = 30;
    /// Room beside the title, both sides together.
    static constexpr int sidePadding = 28;
    static constexpr double cornerRadius = 8;
    static constexpr int fontPoints = 13;

    CardButton(const QString& title, bool prominent, QWidget* parent = nullptr);

    bool isProminent() const { return prominent_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor background() const;

    const bool prominent_;
};

} // namespace kestrova::ui
