/*
 * Loads the wanted texts of Mail's string tables from disk and works out which language the
 * running Mail shows. `loading` packs both halves into callbacks: the first builds the tables, the
 * second takes them with a process id and calibrates. Calibration looks up the Archive item
 * through an `ItemFinder`, so the deciding code is apart from the menu calls, and
 * `MailLanguage::calibrate` compares the live title with the tables. The code keeps no state
 * except a constant map of table locations.
 */
#include "engine/mail/MailLocalization.hpp"

#include "core/commands/CommandSpec.hpp"
#include "engine/accessibility/AXTimings.hpp"
#include "engine/mail/MailMenuBar.hpp"
#include "platform/plist/PropertyListBytes.hpp"

#include <map>

namespace kestrova::MailLocalization {

namespace {

/// Each menu search of a calibration has its own deadline this far ahead.
constexpr Duration searchSpan = Duration::seconds(2.0);

struct FrameworkTable {
    std::string_view folder;
    std::string_view file;
};

// Built on the first call and never changed, so references and iterators into it stay valid.
// `std::less<>` lets a lookup use other string types without building a `std::string`.
const std::map<std::string, FrameworkTable, std::less<>>& frameworkTables() {
    static const std::map<std::string, FrameworkTable, std::less<>> tables{
        {"MailFramework",
         {"/System/Library/PrivateFrameworks/Mail.framework/Versions/A/Resources", "MailFramework.loctable"}},
        {"EmailCore",
         {"/System/Library/PrivateFrameworks/EmailCore.framework/Versions/A/Resources",
          "Localizable.loctable"}},
        {"Email",
         {"/System/Library/PrivateFrameworks/Email.framework/Versions/A/Resources", "Localizable.loctable"}},
        {"EmailBocceBall",
         {"/System/Library/PrivateFrameworks/Email.framework/Versions/A/Resources",
          "Localizable-BocceBall.loctable"}},
    };
    return tables;
}

/// The wanted texts of one language entry; values that are not text (plural rules) are no strings.
MailStringTables::Texts wantedTexts(const PropertyList::Dictionary& entry,
                                    const std::set<std::string>& wanted) {
    MailStringTables::Texts texts;
    for (const auto& key : wanted) {
        const auto found = entry.find(key);
        if (found != entry.end()) {
            if (const std::string* text = found->second.string()) {
                texts.emplace(key, *text);
            }
        }
    }
    return texts;
}

// Gives nothing when the file is unreadable, exceeds what `read` accepts, does not parse or has no
// dictionary at its root. A file that parses but holds no wanted text gives an empty table
// instead, which `loadTables` still records under its name.
std::optional<MailStringTables::Table> loadTable(const platform::FileSource& files,
                                                 const std::filesystem::path& path,
                                                 const std::set<std::string>& wanted) {
    const auto bytes = files.read(path, platform::PropertyListBytes::maxSize);
    const auto list = bytes ? platform::PropertyListBytes::read(*bytes) : std::nullopt;
    const auto* languages = list ? list->dictionary() : nullptr;
    if (!languages) {
        return std::nullopt;
    }
    MailStringTables::Table table;
    for (const auto& [language, value] : *languages) {
        if (const auto* entry = value.dictionary()) {
            // The empty check keeps out languages that could never match a title. With wanted keys
            // {A, B}, a language holding only B is kept with one text, and one holding neither is
            // dropped.
            if (auto texts = wantedTexts(*entry, wanted); !texts.empty()) {
                table.emplace(language, std::move(texts));
            }
        }
    }
    return table;
}

} // namespace

// For example, "EmailCore" gives the `Localizable.loctable` in its framework folder and ignores
// `mailBundle`, while a name outside the map, say "Main", gives `Contents/Resources/Main.loctable`
// below `mailBundle`.
std::filesystem::path url(const std::string& table, const std::filesystem::path& mailBundle) {
    const auto framework = frameworkTables().find(table);
    if (framework != frameworkTables().end()) {
        return std::filesystem::path(framework->second.folder) / framework->second.file;
    }
    return mailBundle / "Contents/Resources" / (table + ".loctable");
}

MailStringTables loadTables(const platform::FileSource& files, const std::filesystem::path& mailBundle) {
    MailStringTables tables;
    tables.source = "bundle";
    for (const auto& [name, wanted] : MailStringKey::all()) {
        if (auto table = loadTable(files, url(name, mailBundle), wanted)) {
            tables.tables.emplace(name, std::move(*table));
        }
    }
    return tables;
}

std::vector<std::string> preferredLanguages(const platform::SystemFacts& system) {
    std::vector<std::string> languages;
    const auto mails = system.applicationPreference(std::string(mailApplicationId), "AppleLanguages");
    const auto* list = mails ? mails->array() : nullptr;
    // The list counts as a whole or not at all: one item that is not text discards it, and the
    // system's languages then stand alone. The check must come first, because the loop below
    // dereferences `string()` without a test.
    const bool allTexts =
        list && !list->empty() &&
        std::all_of(list->begin(), list->end(), [](const auto& item) { return item.string(); });
    if (allTexts) {
        for (const auto& item : *list) {
            languages.push_back(*item.string());
        }
    }
    // Appended after Mail's own so that those rank first. Duplicates stay: ["de"] followed by
    // ["de", "en"] gives de, de, en.
    for (auto& language : system.preferredLanguages()) {
        languages.push_back(std::move(language));
    }
    return languages;
}

// Two different reasons mark an unknown language here: the Archive command has no menu item to
// look for, or the search did not find it. An item found without a title still goes on to
// `MailLanguage::calibrate`, with no title.
MailLanguageCalibration calibrate(const ItemFinder& find, const MailStringTables& tables,
                                  const std::vector<std::string>& preferredLanguages) {
    const auto& archiveItem = spec(Command::archive).menuItem;
    if (!archiveItem) {
        return MailLanguageCalibration::unknown(std::string(noArchiveItem));
    }
    const auto archive = find(*archiveItem);
    if (!archive) {
        return MailLanguageCalibration::unknown(std::string(archiveItemNotFound));
    }
    // Runs a menu search only when it is called, which spares the cost when the Archive title is
    // enough. A tie-break without a menu item, an item not found and an item without a title all
    // answer nothing.
    const MailLanguage::TiebreakTitleReader tiebreakTitle = [&](MailLanguageTiebreak tiebreak) {
        const auto item = menuItem(tiebreak);
        const auto found = item ? find(*item) : std::nullopt;
        return found ? found->title : std::nullopt;
    };
    // The view points into `archive->title`, so `archive` has to stay alive and unchanged until
    // the calibration returns.
    const std::optional<std::string_view> title =
        archive->title ? std::optional<std::string_view>(*archive->title) : std::nullopt;
    return MailLanguage::calibrate(title, tiebreakTitle, tables, preferredLanguages);
}

MailLanguageCalibration calibrate(platform::Accessibility& ax, const platform::Clock& clock, std::int32_t pid,
                                  const MailStringTables& tables, Duration timeout,
                                  const std::vector<std::string>& preferredLanguages) {
    const platform::AXElement app = ax.createApplication(pid);
    ax.setMessagingTimeout(app, timeout.inSecondsFloat());
    const ItemFinder find = [&](const MailMenuItemSpec& spec) -> std::optional<FoundItem> {
        // Taken inside the finder so that a slow search does not eat the time of the next. The
        // spans add up: an Archive search and two tie-break searches may take about 6 s together.
        const AbsoluteTime deadline = clock.now() + searchSpan;
        const MailMenuBar::Lookup lookup = MailMenuBar::find(ax, clock, spec, app, timeout, deadline);
        // `Missing` and `Failed` both become nothing here, so an Archive search that times out is
        // also reported as `archiveItemNotFound`.
        const auto* found = std::get_if<MailMenuBar::Found>(&lookup);
        return found ? std::optional(FoundItem{found->title}) : std::nullopt;
    };
    return calibrate(find, tables, preferredLanguages);
}

// The callbacks hold references to all four arguments, which must outlive the returned value. The
// preferred languages are read anew at each calibration, not when the callbacks are made.
MailAdapterState::Loading loading(platform::Accessibility& ax, const platform::Clock& clock,
                                  const platform::FileSource& files, const platform::SystemFacts& system) {
    return {[&files] { return loadTables(files, std::filesystem::path(mailBundlePath)); },
            [&ax, &clock, &system](std::int32_t pid, const MailStringTables& tables) {
                return calibrate(ax, clock, pid, tables, AXTimings::readTimeout, preferredLanguages(system));
            }};
}

} // namespace kestrova::MailLocalization
