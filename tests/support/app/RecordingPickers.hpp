/*
 * Takes the place of the picker hub where no picker should open. The setup and settings callbacks
 * handed in are noted and kept in public fields, so a test can call them itself and look at what
 * they return or do. Presenting, offering, dismissing and typing leave no journal line.
 */
#pragma once

#include "app/pickers/Pickers.hpp"
#include "support/app/Journal.hpp"

#include <functional>
#include <optional>
#include <string>

namespace kestrova::fixtures {

/// A picker hub that opens nothing: every `present` is answered with nothing.
class RecordingPickers final : public Pickers {
public:
    explicit RecordingPickers(Journal& journal) : journal_(journal) {}

    bool isPresented() const override { return false; }
    void present(const PickerKind&, std::int32_t, std::optional<platform::AXRect>,
                 Completion completion) override {
        // Runs before `present` returns, so the caller gets its empty answer while still inside
        // its own call.
        completion(std::nullopt);
    }
    void offer(const PickerContent&) override {}
    void dismiss() override {}
    void typeKey(std::uint16_t, const KeyInput&) override {}
    void setPaletteSetup(std::function<PaletteSetup()> setup) override {
        journal_.note("pickers.paletteSetup");
        paletteSetup = std::move(setup);
    }
    void setSnippetSetup(std::function<SnippetSetup()> setup) override {
        journal_.note("pickers.snippetSetup");
        snippetSetup = std::move(setup);
    }
    void setPaletteOpenSettings(std::function<void()> open) override {
        journal_.note("pickers.paletteOpenSettings");
        paletteOpenSettings = std::move(open);
    }
    void setSnippetsOpenSettings(std::function<void()> open) override {
        journal_.note("pickers.snippetsOpenSettings");
        snippetsOpenSettings = std::move(open);
    }
    // Answers what the test put in `lastPicked`; `present` never sets it.
    std::optional<std::string> lastPickedSnippet() const override { return lastPicked; }

    // Empty until `setPaletteSetup` is called with a callback; calling an empty std::function
    // throws std::bad_function_call.
    std::function<PaletteSetup()> paletteSetup;
    std::function<SnippetSetup()> snippetSetup;
    std::function<void()> paletteOpenSettings;
    std::function<void()> snippetsOpenSettings;
    std::optional<std::string> lastPicked;

private:
    Journal& journal_;
};

} // namespace kestrova::fixtures
