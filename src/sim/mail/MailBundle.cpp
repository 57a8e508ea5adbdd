/*
 * Turns string tables and version texts into property list files below a given root. `writeTables`
 * and `writeInfo` build a `PropertyList` and pass it to `writeFile`, which encodes it with
 * libplist and creates the folders it needs. A failure comes back as a text, and an empty optional
 * means success.
 */
#include "sim/mail/MailBundle.hpp"

#include "platform/plist/PlistConversion.hpp"

#include <fmt/format.h>
#include <fstream>
#include <map>

namespace kestrova::sim::MailBundle {

namespace {

namespace fs = std::filesystem;

struct FrameworkTable {
    std::string framework;
    std::string file;
};

// Tables named here belong to a framework; any other name belongs to Mail's bundle. The file is
// listed separately because it does not follow from the table's name: `EmailCore` and `Email` both
// use `Localizable.loctable`, and `EmailBocceBall` is a second file of the `Email` framework.
const std::map<std::string, FrameworkTable>& frameworkTables() {
    static const std::map<std::string, FrameworkTable> tables{
        {"MailFramework", {"Mail", "MailFramework.loctable"}},
        {"EmailCore", {"EmailCore", "Localizable.loctable"}},
        {"Email", {"Email", "Localizable.loctable"}},
        {"EmailBocceBall", {"Email", "Localizable-BocceBall.loctable"}},
    };
    return tables;
}

/// The property list's bytes in the chosen form; nothing when a value cannot be stored.
std::optional<std::string> encoded(const PropertyList& value, bool xml) {
    const platform::PlistConversion::Node node = platform::PlistConversion::toNode(value);
    if (!node) {
        return std::nullopt;
    }
    char* bytes = nullptr;
    std::uint32_t length = 0;
    if (xml) {
        plist_to_xml(node.get(), &bytes, &length);
    } else {
        plist_to_bin(node.get(), &bytes, &length);
    }
    // The pointer started out null, so a conversion that produced nothing shows here.
    if (bytes == nullptr) {
        return std::nullopt;
    }
    // Copied by length, because a binary property list can contain zero bytes. The library's
    // buffer is then released with the function that matches its format.
    std::string result(bytes, length);
    if (xml) {
        plist_to_xml_free(bytes);
    } else {
        plist_to_bin_free(bytes);
    }
    return result;
}

std::optional<std::string> writeFile(const fs::path& path, const PropertyList& value, bool xml) {
    const auto bytes = encoded(value, xml);
    if (!bytes) {
        return fmt::format("cannot encode {}", path.string());
    }
    std::error_code error;
    // A failure here is only looked at after the write, together with the state of the stream.
    fs::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
    // Closing flushes the buffered bytes, so a write that fails only at that point is still caught
    // by the check below.
    out.close();
    if (error || !out) {
        return fmt::format("cannot write {}", path.string());
    }
    return std::nullopt;
}

// The result is nested as language, then key, then text.
PropertyList tableList(const MailStringTables::Table& table) {
    PropertyList::Dictionary languages;
    for (const auto& [language, texts] : table) {
        PropertyList::Dictionary entries;
        for (const auto& [key, text] : texts) {
            entries.emplace(key, text);
        }
        languages.emplace(language, std::move(entries));
    }
    return languages;
}

} // namespace

fs::path bundlePath(const fs::path& root) {
    return root / "System/Applications/Mail.app";
}

// `EmailBocceBall` leads to `Email.framework/Versions/A/Resources/Localizable-BocceBall.loctable`,
// while a name outside the map, say `Main`, leads to `Mail.app/Contents/Resources/Main.loctable`.
fs::path tablePath(const fs::path& root, const std::string& table) {
    if (const auto found = frameworkTables().find(table); found != frameworkTables().end()) {
        return root / "System/Library/PrivateFrameworks" / (found->second.framework + ".framework") /
               "Versions/A/Resources" / found->second.file;
    }
    return bundlePath(root) / "Contents/Resources" / (table + ".loctable");
}

std::optional<std::string> writeTables(const fs::path& root, const MailStringTables& tables,
                                       const std::set<std::string>& xmlTables) {
    for (const auto& [name, table] : tables.tables) {
        // The first failure ends the loop; files written before it stay on disk.
        if (auto failure = writeFile(tablePath(root, name), tableList(table), xmlTables.contains(name))) {
            return failure;
        }
    }
    return std::nullopt;
}

std::optional<std::string> writeInfo(const fs::path& root, const Version& version) {
    const PropertyList info(PropertyList::Dictionary{
        {"CFBundleIdentifier", "com.apple.mail"},
        {"CFBundleName", "Mail"},
        {"CFBundleExecutable", "Mail"},
        {"CFBundlePackageType", "APPL"},
        {"CFBundleShortVersionString", version.shortVersion},
        {"CFBundleVersion", version.build},
    });
    return writeFile(bundlePath(root) / "Contents/Info.plist", info, true);
}

} // namespace kestrova::sim::MailBundle
