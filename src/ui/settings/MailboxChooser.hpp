#pragma once

#include "core/mail/MailboxEntry.hpp"
#include "core/matching/MailboxSearch.hpp"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QListView;
class QPushButton;

namespace kestrova::ui {

class MailboxChooserModel;

/// The inline list of Mail's mailboxes that the Go to Archive section and the Quick Filing pane
/// choose from: a search field, "Cancel" and a fixed-height list of the matches, re-ranked on
/// every keystroke. It keeps no settings; its caller owns the search text. It has no keys of its
/// own: Return, Escape and the arrows do what they do in any field or list.
class MailboxChooser final : public QWidget {
public:
    struct Actions {
        std::function<void(const MailboxEntry&)> choose;
        std::function<void()> cancel;
        /// The user edited the search text.
        std::function<void(const std::string&)> queryEdited;
    };

    static constexpr int listHeight = 180;

    explicit MailboxChooser(Actions actions, QWidget* parent = nullptr);

    /// Lists the matches of `query` among `entries`, and shows `query` in the field.
    void offer(const std::vector<MailboxEntry>& entries, const std::string& query);

    QLineEdit& field() { return *field_; }
    QPushButton& cancel() { return *cancel_; }
    QListView& list() { return *list_; }
    /// The text of each listed row, in order.
    std::vector<std::string> rows() const;

private:
    void rank();

    Actions actions_;
    QLineEdit* field_;
    QPushButton* cancel_;
    QListView* list_;
    MailboxChooserModel* model_;
    std::optional<MailboxSearch> search_;
};

} // namespace kestrova::ui
