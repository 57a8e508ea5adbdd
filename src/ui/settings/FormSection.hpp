#pragma once

#include "ui/settings/FormLabel.hpp"

#include <QFrame>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QVBoxLayout;

namespace kestrova::ui {

/// A group of a form: an optional header, its items on a rounded card, an optional footer. Items
/// are kept by a stable id (a Command, a setting), so a redraw updates them in place and never
/// rebuilds one the user is working in.
class FormSection : public QWidget {
public:
    explicit FormSection(QWidget* parent = nullptr);

    void setHeader(const std::optional<std::string>& header);
    void setFooter(const std::optional<std::string>& footer);
    FormLabel& header() { return *header_; }
    FormLabel& footer() { return *footer_; }

    /// Appends `item` under `id`; the section owns it.
    template <typename Item> Item* add(std::string id, Item* item) {
        append(std::move(id), item);
        return item;
    }
    /// The item under `id`, or null.
    QWidget* item(std::string_view id) const;
    template <typename Item> Item* item(std::string_view id) const { return dynamic_cast<Item*>(item(id)); }
    /// Shows exactly the items of `ids`, in that order: keeps those it has, makes the others with
    /// `make`, and deletes the rest.
    void placeItems(const std::vector<std::string>& ids,
                    const std::function<QWidget*(const std::string&)>& make);
    /// The ids in the order shown.
    std::vector<std::string> ids() const;

private:
    void append(std::string id, QWidget* item);
    void relayOut();

    FormLabel* header_;
    FormLabel* footer_;
    QFrame* card_;
    QVBoxLayout* items_;
    std::vector<std::pair<std::string, QWidget*>> entries_;
};

} // namespace kestrova::ui
