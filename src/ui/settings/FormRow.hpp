#pragma once

#include "ui/settings/FormLabel.hpp"

#include <QWidget>
#include <optional>
#include <string>
#include <string_view>

class QHBoxLayout;

namespace kestrova::ui {

/// One row of a form section: a title with an optional second line under it in the secondary
/// colour, and a value (a switch, a button, a text) at the trailing edge. Every part changes in
/// place.
class FormRow : public QWidget {
public:
    explicit FormRow(std::string_view title = {}, QWidget* parent = nullptr);

    void setTitle(std::string_view title) { title_->display(title); }
    /// Nothing hides the second line.
    void setSecondLine(const std::optional<std::string>& line);
    /// Takes `value` as the row's trailing widget, replacing the one before.
    void setValue(QWidget* value);
    QWidget* value() const { return value_; }

    FormLabel& titleLabel() { return *title_; }
    FormLabel& secondLine() { return *secondLine_; }

private:
    FormLabel* title_;
    FormLabel* secondLine_;
    QHBoxLayout* layout_;
    QWidget* value_ = nullptr;
};

} // namespace kestrova::ui
