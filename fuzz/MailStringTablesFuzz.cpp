// Mail's string tables: tables that read write JSON that reads back the same.

#include "FuzzCheck.hpp"
#include "core/mail/MailStrings.hpp"

#include <nlohmann/json.hpp>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    using namespace kestrova;
    const auto json = nlohmann::json::parse(bytes, bytes + size, nullptr, false);
    if (json.is_discarded()) {
        return 0;
    }
    if (const auto tables = MailStringTables::fromJson(json)) {
        const auto again = MailStringTables::fromJson(nlohmann::json::parse(tables->toJson().dump()));
        fuzz::require(again == tables, "string tables read back otherwise");
    }
    return 0;
}
