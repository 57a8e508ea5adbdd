#pragma once

#include "app/status/ProblemPillView.hpp"
#include "ui/panels/GlassBackground.hpp"

#include <QLabel>
#include <QPushButton>
#include <QWidget>

namespace kestrova::ui {

/// The problem pill's window: a floating card that never takes the keyboard or activates the
/// application, with an orange dot, one line of text and a button.
class ProblemPillWindow final : public QWidget, public ProblemPillView {
public:
    ProblemPillWindow();

    void setTexts(const std::string& message, const std::optional<std::string>& actionTitle) override;
    std::optional<platform::AXSize> layOut() override;
    void setFrame(const platform::AXRect& frame) override;
    bool isVisible() const override { return QWidget::isVisible(); }
    void orderFront() override;
    void orderOut() override;
    void setOnClick(std::function<void()> click) override;

    QLabel& message() const { return *message_; }
    QPushButton& button() const { return *button_; }

private:
    GlassBackground* background_;
    QLabel* message_;
    QPushButton* button_;
};

} // namespace kestrova::ui
