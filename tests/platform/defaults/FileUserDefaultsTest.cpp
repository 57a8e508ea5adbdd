#include "platform/defaults/FileUserDefaults.hpp"

#include "support/KeyRecorder.hpp"
#include "support/PropertyListPrinting.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sstream>
#include <stdlib.h>
#include <thread>

namespace kestrova::platform {
namespace {

using Keys = std::vector<std::string>;

const std::string domain = "org.example.settings";

std::string xmlDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
}

bool contains(const Keys& keys, const std::string& key) {
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Each test gets a folder of its own; two defaults objects on it play two processes.
class FileUserDefaultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "kestrova-defaults-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }

    void TearDown() override { std::filesystem::remove_all(folder); }

    std::filesystem::path file() const { return folder / (domain + ".plist"); }

    void writeInPlace(const std::string& text) const { std::ofstream(file(), std::ios::binary) << text; }

    void replaceFile(const std::string& text) const {
        const auto temporary = folder / "elsewhere.tmp";
        std::ofstream(temporary, std::ios::binary) << text;
        std::filesystem::rename(temporary, file());
    }

    std::string fileText() const {
        std::ostringstream text;
        text << std::ifstream(file(), std::ios::binary).rdbuf();
        return text.str();
    }

    std::filesystem::path folder;
};

TEST_F(FileUserDefaultsTest, KeepsEveryKindInAnXmlFileThatAnotherReaderFinds) {
    const PropertyList::Dictionary values{
        {"flag", PropertyList(false)},
        {"count", PropertyList(std::int64_t{-3})},
        {"ratio", PropertyList(0.25)},
        {"name", PropertyList("Réponse")},
        {"bytes", PropertyList(PropertyList::Data{0, 1, 2})},
        {"when", PropertyList(PropertyList::Date{1700000000})},
        {"path", PropertyList(PropertyList::Array{PropertyList("Inbox"), PropertyList("Archive")})},
        {"stamp",
         PropertyList(PropertyList::Dictionary{{"at", PropertyList(1.5)}, {"by", PropertyList("mac")}})},
    };
    {
        FileUserDefaults writer(folder, domain);
        for (const auto& [key, value] : values) {
            EXPECT_TRUE(writer.setValue(key, value)) << key;
        }
        EXPECT_TRUE(writer.removeValue("flag"));
        EXPECT_EQ(writer.value("flag"), std::nullopt);
    }
    EXPECT_EQ(fileText().rfind("<?xml", 0), 0u);

    const FileUserDefaults reader(folder, domain);
    for (const auto& [key, value] : values) {
        EXPECT_EQ(reader.value(key), key == "flag" ? std::nullopt : std::optional(value)) << key;
    }
}

TEST_F(FileUserDefaultsTest, AWriteInOneProcessIsReportedByTheOtherOnItsWatcherThread) {
    FileUserDefaults writer(folder, domain);
    FileUserDefaults other(folder, domain);
    KeyRecorder recorder;
    const auto observation = other.observe({"a", "b"}, recorder.observer());

    ASSERT_TRUE(writer.setValue("a", PropertyList("superhuman")));

    ASSERT_TRUE(recorder.waitForKey("a"));
    EXPECT_EQ(other.value("a"), PropertyList("superhuman"));
    EXPECT_EQ(recorder.keys(), (Keys{"a"}));
    EXPECT_NE(recorder.threads().front(), std::this_thread::get_id());
}

TEST_F(FileUserDefaultsTest, TwoQuickWritesInARowAreBothSeen) {
    FileUserDefaults writer(folder, domain);
    FileUserDefaults other(folder, domain);
    KeyRecorder recorder;
    const auto observation = other.observe({"a", "b"}, recorder.observer());

    ASSERT_TRUE(writer.setValue("a", PropertyList(1)));
    ASSERT_TRUE(writer.setValue("b", PropertyList(2)));
    ASSERT_TRUE(writer.setValue("a", PropertyList(3)));

    ASSERT_TRUE(recorder.waitFor([&](const Keys& keys) {
        return contains(keys, "a") && contains(keys, "b") && other.value("a") == PropertyList(3);
    }));
    EXPECT_EQ(other.value("b"), PropertyList(2));
}

TEST_F(FileUserDefaultsTest, OwnWritesAreReportedOnceOnTheWritingThread) {
    FileUserDefaults defaults(folder, domain);
    FileUserDefaults other(folder, domain);
    KeyRecorder recorder;
    const auto observation = defaults.observe({"a", "later"}, recorder.observer());

    ASSERT_TRUE(defaults.setValue("a", PropertyList(1)));
    EXPECT_EQ(recorder.keys(), (Keys{"a"}));
    EXPECT_EQ(recorder.threads(), std::vector{std::this_thread::get_id()});
    ASSERT_TRUE(defaults.setValue("a", PropertyList(1)));

    // The watcher handles file events in order: once the later outside write is reported, our own
    // writes have been seen by it too, and must not have been reported again.
    ASSERT_TRUE(other.setValue("later", PropertyList(true)));
    ASSERT_TRUE(recorder.waitForKey("later"));
    EXPECT_EQ(recorder.keys(), (Keys{"a", "later"}));
}

TEST_F(FileUserDefaultsTest, WritersAtTheSameTimeKeepEachOthersKeys) {
    FileUserDefaults first(folder, domain);
    FileUserDefaults second(folder, domain);
    constexpr int count = 10;
    auto writeKeys = [](FileUserDefaults& defaults, const std::string& prefix) {
        for (int index = 0; index < count; ++index) {
            EXPECT_TRUE(defaults.setValue(prefix + std::to_string(index), PropertyList(index)));
        }
    };
    std::thread one([&] { writeKeys(first, "first"); });
    std::thread two([&] { writeKeys(second, "second"); });
    one.join();
    two.join();

    const FileUserDefaults reader(folder, domain);
    for (int index = 0; index < count; ++index) {
        EXPECT_EQ(reader.value("first" + std::to_string(index)), PropertyList(index)) << index;
        EXPECT_EQ(reader.value("second" + std::to_string(index)), PropertyList(index)) << index;
    }
}

TEST_F(FileUserDefaultsTest, ADamagedFileKeepsItsReadableEntries) {
    writeInPlace(xmlDocument("<dict>"
                             "<key>KestrovaKeymap</key><string>superhuman</string>"
                             "<key>tooLarge</key><integer>18446744073709551615</integer>"
                             "<key>KestrovaEnabled</key><false/>"
                             "</dict>"));
    {
        FileUserDefaults defaults(folder, domain);
        EXPECT_EQ(defaults.value("KestrovaKeymap"), PropertyList("superhuman"));
        EXPECT_EQ(defaults.value("KestrovaEnabled"), PropertyList(false));
        EXPECT_EQ(defaults.value("tooLarge"), std::nullopt);
        ASSERT_TRUE(defaults.setValue("KestrovaPrefixHUD", PropertyList(true)));
    }
    const FileUserDefaults reader(folder, domain);
    EXPECT_EQ(reader.value("KestrovaKeymap"), PropertyList("superhuman"));
    EXPECT_EQ(reader.value("KestrovaEnabled"), PropertyList(false));
    EXPECT_EQ(reader.value("KestrovaPrefixHUD"), PropertyList(true));
}

TEST_F(FileUserDefaultsTest, AFileThatDoesNotParseReadsAsEmptyAndIsReplacedByTheNextWrite) {
    writeInPlace(xmlDocument("<dict><key>KestrovaKeymap</key><string>superhu"));
    {
        FileUserDefaults defaults(folder, domain);
        EXPECT_EQ(defaults.value("KestrovaKeymap"), std::nullopt);
        ASSERT_TRUE(defaults.setValue("KestrovaKeymap", PropertyList("gmail")));
    }
    EXPECT_EQ(FileUserDefaults(folder, domain).value("KestrovaKeymap"), PropertyList("gmail"));
}

TEST_F(FileUserDefaultsTest, OutsideRewritesReplacementsAndDeletionsAreReported) {
    const struct {
        const char* name;
        std::function<void()> write;
        std::optional<PropertyList> expected;
    } cases[] = {
        {"replaced by rename",
         [this] { replaceFile(xmlDocument("<dict><key>a</key><integer>7</integer></dict>")); },
         PropertyList(7)},
        {"rewritten in place",
         [this] { writeInPlace(xmlDocument("<dict><key>a</key><integer>8</integer></dict>")); },
         PropertyList(8)},
        {"damaged", [this] { writeInPlace("\x01\x02garbage"); }, std::nullopt},
        {"deleted", [this] { std::filesystem::remove(file()); }, std::nullopt},
    };
    for (const auto& [name, write, expected] : cases) {
        FileUserDefaults defaults(folder, domain);
        ASSERT_TRUE(defaults.setValue("a", PropertyList("before"))) << name;
        KeyRecorder recorder;
        const auto observation = defaults.observe({"a"}, recorder.observer());

        write();

        // A writer in place can be caught half-way; what counts is the state it leaves.
        EXPECT_TRUE(recorder.waitFor([&](const Keys& keys) {
            return contains(keys, "a") && defaults.value("a") == expected;
        })) << name;
    }
}

TEST_F(FileUserDefaultsTest, AValueTheFileCannotHoldIsRefusedAndTheOldOneStays) {
    FileUserDefaults defaults(folder, domain);
    ASSERT_TRUE(defaults.setValue("a", PropertyList("old")));
    KeyRecorder recorder;
    const auto observation = defaults.observe({"a"}, recorder.observer());

    EXPECT_FALSE(defaults.setValue("a", PropertyList(std::string("new\0", 4))));

    EXPECT_EQ(defaults.value("a"), PropertyList("old"));
    EXPECT_EQ(FileUserDefaults(folder, domain).value("a"), PropertyList("old"));
    EXPECT_TRUE(recorder.keys().empty());
}

TEST_F(FileUserDefaultsTest, AMissingFolderIsCreated) {
    const auto nested = folder / "config" / "Kestrova";
    {
        FileUserDefaults defaults(nested, domain);
        ASSERT_TRUE(defaults.setValue("a", PropertyList(true)));
    }
    EXPECT_EQ(FileUserDefaults(nested, domain).value("a"), PropertyList(true));
}

// Sets or clears environment variables for one test and puts the old values back.
class ScopedEnvironment {
public:
    void set(const std::string& name, const char* value) {
        if (!saved_.contains(name)) {
            const char* old = std::getenv(name.c_str());
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        assign(name, value);
    }
    ~ScopedEnvironment() {
        for (const auto& [name, value] : saved_) {
            assign(name, value ? value->c_str() : nullptr);
        }
    }

private:
    static void assign(const std::string& name, const char* value) {
        if (value) {
            ::setenv(name.c_str(), value, 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

    std::map<std::string, std::optional<std::string>> saved_;
};

TEST(FileUserDefaultsFolder, ComesFromTheConfigurationHomeElseTheHomeFolder) {
    const struct {
        const char* configHome;
        const char* home;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        {"/x/config", "/home/u", "/x/config/Kestrova"},
        {"relative/config", "/home/u", "/home/u/.config/Kestrova"},
        {"", "/home/u", "/home/u/.config/Kestrova"},
        {nullptr, "/home/u", "/home/u/.config/Kestrova"},
        {nullptr, nullptr, std::nullopt},
    };
    for (const auto& [configHome, home, expected] : cases) {
        ScopedEnvironment environment;
        environment.set("XDG_CONFIG_HOME", configHome);
        environment.set("HOME", home);
        EXPECT_EQ(FileUserDefaults::standardFolder(), expected) << (configHome ? configHome : "(unset)");
    }
}

TEST(FileUserDefaultsFolder, WithoutAFolderNothingIsReadAndWritesFail) {
    ScopedEnvironment environment;
    environment.set("XDG_CONFIG_HOME", nullptr);
    environment.set("HOME", nullptr);
    FileUserDefaults defaults(domain);
    EXPECT_FALSE(defaults.setValue("a", PropertyList(true)));
    EXPECT_FALSE(defaults.removeValue("a"));
    EXPECT_EQ(defaults.value("a"), std::nullopt);
}

} // namespace
} // namespace kestrova::platform
