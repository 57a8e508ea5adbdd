#pragma once

#include "app/settings/MailboxChooserKeys.hpp"
#include "core/mail/MailboxEntry.hpp"
#include "core/matching/MailboxSearch.hpp"
#include "ui/panels/FieldLineEdit.hpp"

#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QListView;
class QPushButton;

namespace kestrova::ui {

class MailboxChooserModel;

/// The inline list of Mail's mailboxes that the Go to Archive section and the Quick Filing pane
/// choose from: a search field, "Cancel" and a fixed-height list of the matches, re-ranked on
/// every keystroke. It keeps no settings; its caller owns the search text. The field has the
/// keyboard once the chooser shows, and its keys reach the rows as a picker's do (see
/// `MailboxChooserKeys`).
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

    FieldLineEdit& field() { return *field_; }
    QPushButton& cancel() { return *cancel_; }
    QListView& list() { return *list_; }
    /// The text of each listed row, in order.
    std::vector<std::string> rows() const;
    /// The highlighted row; none while nothing is listed.
    std::optional<int> highlightedRow() const { return keys_.highlighted(); }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rank();
    void showHighlight();
    void chooseRow(int row);

    Actions actions_;
    MailboxChooserKeys keys_;
    FieldLineEdit* field_;
    QPushButton* cancel_;
    QListView* list_;
    MailboxChooserModel* model_;
    std::optional<MailboxSearch> search_;
    bool opened_ = false;
};

} // namespace kestrova::ui
