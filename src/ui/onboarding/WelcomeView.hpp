#pragma once

#include <QWidget>
#include <functional>

namespace kestrova::ui {

/// The welcome window's content: the product mark, a greeting, what Kestrova does, and "Continue",
/// which Return presses too. 440 points wide; its height follows the text.
class WelcomeView final : public QWidget {
public:
    static constexpr int fixedWidth = 440;

    explicit WelcomeView(std::function<void()> cont, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::function<void()> cont_;
};

} // namespace kestrova::ui
