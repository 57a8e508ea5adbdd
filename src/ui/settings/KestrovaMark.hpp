#pragma once

#include <QLabel>

namespace kestrova::ui {

/// The product mark: the application's icon, `size` points square.
class KestrovaMark : public QLabel {
public:
    explicit KestrovaMark(int size, QWidget* parent = nullptr);
};

} // namespace kestrova::ui
