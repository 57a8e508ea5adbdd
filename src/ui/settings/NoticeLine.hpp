#pragma once

#include <QWidget>
#include <functional>
#include <string_view>

class QPushButton;

namespace kestrova::ui {

class FormLabel;

/// The notice after a key edit, with the small "Undo" button that takes the edit back.
class NoticeLine final : public QWidget {
public:
    explicit NoticeLine(std::function<void()> undo, QWidget* parent = nullptr);

    void setText(std::string_view text);
    FormLabel& text() { return *text_; }
    QPushButton& undo() { return *undo_; }

private:
    FormLabel* text_;
    QPushButton* undo_;
};

} // namespace kestrova::ui
