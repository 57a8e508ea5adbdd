#pragma once

// Writes the simulated Mail's files where the system looks for Mail's: the string tables of Mail's
// bundle and of the three frameworks that hold the rest of its texts, and the bundle's Info
// property list. Everything goes below a root the caller gives, so that no test touches the
// machine's own folders.

#include "core/mail/MailStrings.hpp"

#include <filesystem>
#include <optional>
#include <set>
#include <string>

namespace kestrova::sim::MailBundle {

/// Mail's bundle below `root`.
std::filesystem::path bundlePath(const std::filesystem::path& root);
/// The file of the string table `table` below `root`.
std::filesystem::path tablePath(const std::filesystem::path& root, const std::string& table);

/// The version texts of the Info property list.
struct Version {
    std::string shortVersion = "16.0";
    std::string build = "3826.400.131";
    bool operator==(const Version&) const = default;
};

/// Writes each table of `tables` as a binary property list, those named in `xmlTables` as XML;
/// the reason when a file cannot be written.
std::optional<std::string> writeTables(const std::filesystem::path& root, const MailStringTables& tables,
                                       const std::set<std::string>& xmlTables = {});
std::optional<std::string> writeInfo(const std::filesystem::path& root, const Version& version = {});

} // namespace kestrova::sim::MailBundle
