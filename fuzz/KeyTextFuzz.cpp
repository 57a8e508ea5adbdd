// Chord labels and key-binding texts as stored for overrides: whatever reads must write a text
// that reads back the same.

#include "FuzzCheck.hpp"
#include "core/keys/KeyBinding.hpp"
#include "core/keys/KeyChord.hpp"

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    if (const auto chord = KeyChord::parse(text)) {
        fuzz::require(KeyChord::parse(chord->label()) == chord, "a chord's label reads back otherwise");
    }
    if (const auto binding = KeyBinding::fromText(text)) {
        fuzz::require(KeyBinding::fromText(binding->text()) == binding,
                      "a binding's text reads back otherwise");
    }
    return 0;
}
