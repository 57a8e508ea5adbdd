#pragma once

#include "app/settings/AppSnippetStore.hpp"
#include "engine/snippets/SnippetStore.hpp"

#include <memory>

namespace kestrova {

/// The snippet store the delegate, the pickers and the Snippets pane share: this machine's
/// snippets as the engine's store keeps them in the user defaults.
class EngineSnippetStore final : public AppSnippetStore {
public:
    explicit EngineSnippetStore(std::shared_ptr<SnippetStore> store) : store_(std::move(store)) {}

    SnippetLibrary library() const override { return store_->library(); }
    std::vector<std::string> recentIDs() const override { return store_->recents().ids; }
    void noteInserted(const std::string& id) override { store_->noteInserted(id); }
    void flushUploads() override { store_->flushUploads(); }
    const SnippetSyncState& state() const override { return store_->state(); }
    void setOnChange(std::function<void()> onChange) override { store_->setOnChange(std::move(onChange)); }
    void setOnWritten(std::function<void(bool saved)> onWritten) override {
        store_->setOnWritten(std::move(onWritten));
    }
    Snippet add() override { return store_->add(); }
    std::optional<Snippet> duplicate(const std::string& id) override { return store_->duplicate(id); }
    std::optional<SnippetProblem> rename(const std::string& id, const std::string& name) override {
        return store_->rename(id, name);
    }
    std::optional<SnippetProblem> setSubject(const std::string& id, const std::string& subject) override {
        return store_->setSubject(id, subject);
    }
    std::optional<SnippetProblem> setBody(const std::string& id, const std::string& body) override {
        return store_->setBody(id, body);
    }
    void deleteItem(const std::string& id) override { store_->deleteItem(id); }

    /// For the sync service, which merges into the store and takes over its hand-over.
    const std::shared_ptr<SnippetStore>& store() const { return store_; }

private:
    std::shared_ptr<SnippetStore> store_;
};

} // namespace kestrova
