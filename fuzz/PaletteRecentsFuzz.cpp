// The Command Palette's stored recents, one string a line: what reads writes at most three
// strings that read back the same.

#include "FuzzCheck.hpp"
#include "core/palette/PaletteRecents.hpp"

#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    std::vector<std::string> stored;
    std::string_view rest(reinterpret_cast<const char*>(bytes), size);
    for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
        stored.emplace_back(rest.substr(0, end));
        rest.remove_prefix(end + 1);
    }
    stored.emplace_back(rest);

    const PaletteRecents recents = PaletteRecents::fromStored(stored);
    const std::vector<std::string> written = recents.stored();
    fuzz::require(written.size() <= PaletteRecents::capacity, "more recents are stored than kept");
    fuzz::require(PaletteRecents::fromStored(written) == recents, "stored recents read back otherwise");
    return 0;
}
