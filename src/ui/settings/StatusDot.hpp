#pragma once

#include "core/panes/KestrovaCard.hpp"
#include "ui/settings/NamedColor.hpp"

#include <QWidget>

namespace kestrova::ui {

/// The coloured dot of the status card: orange while something needs the user, grey while
/// paused, green while on.
class StatusDot : public QWidget {
public:
    explicit StatusDot(QWidget* parent = nullptr);

    void setStatus(KestrovaCard::Status status);
    NamedColor color() const { return color_; }

    static NamedColor colorOf(KestrovaCard::Status status);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    NamedColor color_ = NamedColor::grey;
};

} // namespace kestrova::ui
