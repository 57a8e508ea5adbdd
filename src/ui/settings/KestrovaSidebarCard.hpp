#pragma once

#include "core/panes/KestrovaCard.hpp"
#include "ui/settings/FormLabel.hpp"
#include "ui/settings/StatusDot.hpp"

#include <QWidget>

namespace kestrova::ui {

/// The sidebar's first row: the mark, the product's name, and the status card's dot and line.
class KestrovaSidebarCard : public QWidget {
public:
    explicit KestrovaSidebarCard(QWidget* parent = nullptr);

    void setCard(const KestrovaCard& card);
    const StatusDot& dot() const { return *dot_; }
    const FormLabel& statusLine() const { return *statusLine_; }

private:
    StatusDot* dot_;
    FormLabel* statusLine_;
};

} // namespace kestrova::ui
