// Mail's recorded menu tree: a tree that reads writes JSON that reads back the same.

#include "FuzzCheck.hpp"
#include "core/mail/MailMenuTree.hpp"

#include <nlohmann/json.hpp>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const std::string_view text(reinterpret_cast<const char*>(bytes), size);
    if (const auto tree = MailMenuTree::fromJsonText(text)) {
        fuzz::require(MailMenuTree::fromJsonText(tree->toJson().dump()) == tree,
                      "a menu tree reads back otherwise");
    }
    return 0;
}
