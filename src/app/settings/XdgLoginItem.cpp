/*
 * Manages starting at login through one desktop entry file, whose presence is the whole state:
 * registering writes it, unregistering removes it and `status` looks for it. No flag is kept in
 * memory, so a file added or deleted by other means shows at the next `status`. Failures come back
 * as text for the user, and nothing means success.
 */
#include "app/settings/XdgLoginItem.hpp"

#include "platform/files/FileIO.hpp"
#include "platform/files/UserFolder.hpp"

#include <system_error>

namespace kestrova {

namespace {

constexpr std::string_view noFolder = "Neither XDG_CONFIG_HOME nor HOME names an absolute folder.";
constexpr std::string_view unquotable = "The program’s path can’t be written in an autostart entry.";

/// The program as the Exec key's one quoted argument: the quoting's escapes, then the string
/// escape of every backslash they leave.
std::optional<std::string> execArgument(std::string_view program) {
    std::string quoted = "\"";
    for (const char character : program) {
        // The cast matters where `char` is signed: the bytes of a non-ASCII letter would be
        // negative there and pass for control characters. A real one, such as a line break, would
        // end the Exec line early.
        if (static_cast<unsigned char>(character) < 0x20 || character == 0x7f) {
            return std::nullopt;
        }
        // Quoting needs one backslash before these and the string escape doubles it, so a$b is
        // written as a\\$b.
        if (character == '"' || character == '`' || character == '$') {
            quoted += "\\\\";
        } else if (character == '\\') {
            // A backslash becomes two by quoting and four by the string escape: three are added
            // here and the character itself follows below.
            quoted += "\\\\\\";
        } else if (character == '%') {
            // A lone percent sign starts a field code in Exec, so 50% is written as 50%%.
            quoted += '%';
        }
        quoted += character;
    }
    return quoted + "\"";
}

} // namespace

XdgLoginItem::XdgLoginItem(std::optional<std::filesystem::path> folder, std::string program,
                           platform::ProcessRunner& runner)
    : folder_(std::move(folder)), program_(std::move(program)), runner_(runner) {}

std::optional<std::filesystem::path>
XdgLoginItem::autostartFolder(std::optional<std::string_view> xdgConfigHome,
                              std::optional<std::string_view> home) {
    // The program's own configuration folder lies beside the autostart folder.
    const std::optional<std::filesystem::path> own =
        platform::UserFolder::resolve(xdgConfigHome, home, ".config");
    if (!own) {
        return std::nullopt;
    }
    return own->parent_path() / "autostart";
}

std::optional<std::string> XdgLoginItem::entry(std::string_view program) {
    const std::optional<std::string> exec = execArgument(program);
    if (!exec) {
        return std::nullopt;
    }
    return "[Desktop Entry]\nType=Application\nName=Kestrova\nExec=" + *exec +
           "\nX-GNOME-Autostart-enabled=true\n";
}

LoginItem::Status XdgLoginItem::status() {
    if (!folder_) {
        return Status::notFound;
    }
    // With an error code the query doesn't throw; a folder that can't be read counts as not
    // registered.
    std::error_code error;
    return std::filesystem::is_regular_file(*folder_ / entryName, error) ? Status::enabled
                                                                         : Status::notRegistered;
}

std::optional<std::string> XdgLoginItem::registerItem() {
    if (!folder_) {
        return std::string(noFolder);
    }
    // Built before the folder is made, so a path that can't be written leaves nothing behind on
    // disk.
    const std::optional<std::string> text = entry(program_);
    if (!text) {
        return std::string(unquotable);
    }
    if (!platform::FileIO::makeFolders(*folder_)) {
        return "Couldn’t make the folder " + folder_->string() + ".";
    }
    if (const std::error_code error = platform::FileIO::replaceAtomically(*folder_ / entryName, *text)) {
        return error.message();
    }
    return std::nullopt;
}

std::optional<std::string> XdgLoginItem::unregisterItem() {
    if (!folder_) {
        return std::string(noFolder);
    }
    std::error_code error;
    // Removing a file that isn't there sets no error, so unregistering twice succeeds both times.
    std::filesystem::remove(*folder_ / entryName, error);
    if (error) {
        return error.message();
    }
    return std::nullopt;
}

void XdgLoginItem::openSettings() {
    if (folder_ && platform::FileIO::makeFolders(*folder_)) {
        runner_.run(std::string(opener), {folder_->string()});
    }
}

} // namespace kestrova
