#pragma once

// A stand-in for the application's picker hub, keeping the hub's promises to the engine: one
// picker per kind (the mailbox picker serves all three modes); a second `present` of an open kind
// brings it forward and answers the new completion with nothing before it returns; every
// `present` is answered exactly once, with the user's pick or with nothing (cancelled, dismissed,
// Mail quit); a picker becomes visible when its content is offered or 0.12 s after it took the
// keyboard; the snooze picker holds a Return typed before its content and picks when the content
// arrives; the snippet picker remembers the snippets picked. Tests play the user. Main thread only.

#include "engine/pickers/PickerPresenting.hpp"
#include "platform/dispatch/MainQueue.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::fixtures {

class FakePickers final : public PickerPresenting {
public:
    /// Seconds after taking the keyboard when an empty picker shows anyway.
    static constexpr Duration showDelay = Duration::seconds(0.12);

    /// One call of `present`, as the hub was asked.
    struct Presentation {
        PickerKind kind;
        std::int32_t mailPid = 0;
        std::optional<platform::AXRect> mailWindowFrame;
    };

    explicit FakePickers(std::shared_ptr<platform::MainQueue> mainQueue) : mainQueue_(std::move(mainQueue)) {}

    bool isPresented() const override {
        for (const std::optional<Open>& open : open_) {
            if (open) {
                return true;
            }
        }
        return false;
    }

    void present(const PickerKind& kind, std::int32_t mailPid,
                 std::optional<platform::AXRect> mailWindowFrame, Completion completion) override {
        presentations_.push_back({kind, mailPid, mailWindowFrame});
        std::optional<Open>& open = slot(kind);
        if (open) {
            completion(std::nullopt);
            return;
        }
        const std::uint64_t serial = ++serial_;
        open = Open{kind, mailPid, std::move(completion), serial};
        mainQueue_->asyncAfter(showDelay, [this, index = indexOf(kind), serial] {
            if (open_[index] && open_[index]->serial == serial) {
                open_[index]->visible = true;
            }
        });
    }

    void offer(const PickerContent& content) override {
        offers_.push_back(content);
        std::optional<Open>& open = open_[contentSlot(content)];
        if (!open) {
            return;
        }
        open->visible = true;
        open->offered = true;
        if (std::holds_alternative<PickerContent::Snooze>(content.value) && open->heldReturn) {
            close(open, std::move(open->heldReturn));
        }
    }

    void dismiss() override {
        for (std::optional<Open>& open : open_) {
            if (open) {
                close(open, std::nullopt);
            }
        }
    }

    void typeKey(std::uint16_t keyCode, const KeyInput& input) override {
        typedKeys_.push_back(TypedKey{keyCode, input});
    }

    // The user.

    /// Picks in the open picker of `kind`; false when none is open. The snooze picker acts only
    /// on offered content: before that, the pick waits as a held Return.
    bool choose(const PickerKind& kind, Pick pick) {
        std::optional<Open>& open = slot(kind);
        if (!open) {
            return false;
        }
        if (std::holds_alternative<PickerKind::Snooze>(kind.value) && !open->offered) {
            open->heldReturn = std::move(pick);
            return true;
        }
        if (const auto* snippet = pick.as<Pick::ChosenSnippet>()) {
            recentSnippets_.push_back(snippet->snippet.id);
        }
        close(open, std::move(pick));
        return true;
    }
    /// Escape in the open picker of `kind`.
    bool cancel(const PickerKind& kind) {
        std::optional<Open>& open = slot(kind);
        if (!open) {
            return false;
        }
        close(open, std::nullopt);
        return true;
    }
    /// Answers the picker that closed last once more, with `pick`: a hub that broke its promise,
    /// or a pick that was on its way when the picker closed. False when none has closed yet.
    bool answerAgain(Pick pick) {
        if (!lastClosed_) {
            return false;
        }
        lastClosed_(std::move(pick));
        return true;
    }
    /// Mail `pid` quit: its pickers close without a pick.
    void mailQuit(std::int32_t pid) {
        for (std::optional<Open>& open : open_) {
            if (open && open->mailPid == pid) {
                close(open, std::nullopt);
            }
        }
    }

    // What the hub was asked and shows.

    bool isOpen(const PickerKind& kind) const { return open_[indexOf(kind)].has_value(); }
    bool isVisible(const PickerKind& kind) const {
        const std::optional<Open>& open = open_[indexOf(kind)];
        return open && open->visible;
    }
    const std::vector<Presentation>& presentations() const { return presentations_; }
    const std::vector<PickerContent>& offers() const { return offers_; }
    /// A key handed to the open picker.
    struct TypedKey {
        std::uint16_t keyCode = 0;
        KeyInput input;
        bool operator==(const TypedKey&) const = default;
    };
    /// The keys handed to the open pickers, oldest first.
    const std::vector<TypedKey>& typedKeys() const { return typedKeys_; }
    /// Ids of the snippets picked, oldest first.
    const std::vector<std::string>& recentSnippets() const { return recentSnippets_; }

private:
    struct Open {
        PickerKind kind;
        std::int32_t mailPid = 0;
        Completion completion;
        std::uint64_t serial = 0;
        bool visible = false;
        bool offered = false;
        std::optional<Pick> heldReturn{};
    };

    static std::size_t indexOf(const PickerKind& kind) { return kind.value.index(); }
    /// The picker that takes `content`.
    static std::size_t contentSlot(const PickerContent& content) {
        if (std::holds_alternative<PickerContent::Mailboxes>(content.value)) {
            return indexOf(PickerKind::mailbox(MailboxPickerMode::goTo));
        }
        if (std::holds_alternative<PickerContent::Palette>(content.value)) {
            return indexOf(PickerKind::palette());
        }
        if (std::holds_alternative<PickerContent::Snooze>(content.value)) {
            return indexOf(PickerKind::snooze());
        }
        return indexOf(PickerKind::snippets());
    }
    std::optional<Open>& slot(const PickerKind& kind) { return open_[indexOf(kind)]; }

    /// Closes the picker before its completion runs, so the completion may present again.
    void close(std::optional<Open>& open, std::optional<Pick> pick) {
        lastClosed_ = std::move(open->completion);
        open.reset();
        // A copy: the completion may present, and close, again.
        const Completion completion = lastClosed_;
        completion(std::move(pick));
    }

    std::shared_ptr<platform::MainQueue> mainQueue_;
    std::array<std::optional<Open>, std::variant_size_v<PickerKind::Value>> open_{};
    std::uint64_t serial_ = 0;
    std::vector<Presentation> presentations_;
    std::vector<PickerContent> offers_;
    std::vector<std::string> recentSnippets_;
    std::vector<TypedKey> typedKeys_;
    Completion lastClosed_;
};

} // namespace kestrova::fixtures
