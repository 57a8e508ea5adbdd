#pragma once

#include "ui/settings/FormSection.hpp"

#include <QScrollArea>
#include <string>
#include <string_view>
#include <vector>

class QVBoxLayout;

namespace kestrova::ui {

/// A grouped form that scrolls: its sections one under the other, kept by a stable id (their
/// title, or a name when they have none).
class FormPage : public QScrollArea {
public:
    explicit FormPage(QWidget* parent = nullptr);

    FormSection* addSection(std::string id);
    /// The section under `id`, or null.
    FormSection* section(std::string_view id) const;
    /// The ids of the sections not hidden, in order.
    std::vector<std::string> shownSections() const;

private:
    QVBoxLayout* sections_;
    std::vector<std::pair<std::string, FormSection*>> entries_;
};

} // namespace kestrova::ui
