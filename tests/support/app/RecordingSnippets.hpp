/*
 * Lets a test decide which snippets exist by filling `held` and `recent`, then see in the journal
 * which ids were inserted and which texts were edited. Edits leave `held` as it was, so a test
 * that needs the library to change must change it there.
 */
#pragma once

#include "app/settings/AppSnippetStore.hpp"
#include "support/app/Journal.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::fixtures {

/// A snippet store whose library the test sets; the Snippets pane's edits change nothing, and its
/// subject and body edits are noted.
class RecordingSnippets final : public AppSnippetStore {
public:
    explicit RecordingSnippets(Journal& journal) : journal_(journal) {}

    SnippetLibrary library() const override { return held.library; }
    std::vector<std::string> recentIDs() const override { return recent; }
    void noteInserted(const std::string& id) override { journal_.note("snippets.noteInserted " + id); }
    void flushUploads() override { journal_.note("snippets.flushUploads"); }
    // Returns a reference to `held`, so later changes to it show through; `library` returns a copy
    // instead.
    const SnippetSyncState& state() const override { return held; }
    // Both callbacks are dropped, so changing `held` tells no listener.
    void setOnChange(std::function<void()>) override {}
    void setOnWritten(std::function<void(bool)>) override {}
    Snippet add() override { return {}; }
    std::optional<Snippet> duplicate(const std::string&) override { return std::nullopt; }
    std::optional<SnippetProblem> rename(const std::string&, const std::string&) override {
        // An empty answer means no problem, so a rename looks accepted though nothing was renamed.
        return std::nullopt;
    }
    std::optional<SnippetProblem> setSubject(const std::string& id, const std::string& subject) override {
        // Subject "Hi" for id "a" is noted as "snippets.setSubject a Hi".
        journal_.note("snippets.setSubject " + id + " " + subject);
        return std::nullopt;
    }
    std::optional<SnippetProblem> setBody(const std::string& id, const std::string& body) override {
        journal_.note("snippets.setBody " + id + " " + body);
        return std::nullopt;
    }
    void deleteItem(const std::string&) override {}

    SnippetSyncState held;
    std::vector<std::string> recent;

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
