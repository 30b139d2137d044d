/*
 * Checks loading the JSON information file and the typed reads made on the result. Each test
 * writes small files into a scratch folder of its own, loads them and compares what the accessors
 * give, so the tests share no state. A file that can't be used as a whole still yields an empty
 * dictionary, together with a problem text. An entry of the wrong kind is no such problem: it is
 * settled when its accessor reads it, by a default or an empty value.
 */
#include "common/InformationDictionary.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "unit/ScratchFolder.h"

namespace qm {
namespace {

using testing::ScratchFolder;

TEST(InformationDictionary, ADamagedFileGivesTheDefaultsAndOneReason) {
    ScratchFolder scratch;
    std::filesystem::create_directory(scratch / "folder.json");
    // The value alone is maxBytes long, and the 11 bytes of JSON around it put the file over the
    // limit. It is well-formed, so its size is the only ground for refusing it.
    std::string huge = R"({"Name":")" + std::string(InformationDictionary::maxBytes, 'x') + "\"}";
    struct Case {
        std::string name;
        std::string path;
    } cases[] = {
        {"missing", scratch / "missing.json"},
        {"a folder", scratch / "folder.json"},
        {"not JSON", scratch.write("text.json", "Name = Quillmere")},
        {"a JSON array", scratch.write("array.json", R"(["Name", "Quillmere"])")},
        {"huge", scratch.write("huge.json", huge)},
    };
    for (const Case& c : cases) {
        auto dictionary = InformationDictionary::load(c.path);
        EXPECT_TRUE(dictionary.values.is_object()) << c.name;
        EXPECT_TRUE(dictionary.values.empty()) << c.name;
        // This has to end the test on failure, because the next two checks dereference the
        // problem.
        ASSERT_TRUE(dictionary.problem) << c.name;
        EXPECT_EQ(dictionary.problem->find('\n'), std::string::npos) << c.name;
        // Searching backwards from position 0 can match only at the very start, so this asks that
        // the reason begin with the path.
        EXPECT_EQ(dictionary.problem->rfind(c.path, 0), 0u) << *dictionary.problem;
    }
}

TEST(InformationDictionary, EntriesOfTheWrongTypeReadAsMissing) {
    ScratchFolder scratch;
    auto dictionary = InformationDictionary::load(scratch.write(
        "info.json",
        R"({"Name": 5, "DisplayVersion": [], "UpdateFeedURL": {}, "BuildVersion": "7"})"));
    // The file parses to an object, so its three mistyped entries leave the problem unset.
    // ApplicationId isn't in it at all and reads the same as a mistyped entry, while BuildVersion
    // beside them still gives its text.
    EXPECT_FALSE(dictionary.problem);
    EXPECT_EQ(dictionary.name(), InformationDictionary::defaultName);
    EXPECT_EQ(dictionary.displayVersion(), "");
    EXPECT_EQ(dictionary.updateFeedURL(), "");
    EXPECT_EQ(dictionary.applicationId(), "");
    EXPECT_EQ(dictionary.buildVersion(), "7");
}

TEST(InformationDictionary, TheWindowAndEngineEntriesKeepTheirDefaultsUnlessGiven) {
    ScratchFolder scratch;
    struct Case {
        std::string name;
        std::string json;
        // Filled by position: width, height, resizable, minimum width, minimum height, full
        // screen.
        GameWindow window;
        EngineFeatures engine;
    } cases[] = {
        {"none", "{}", {1024, 768, false, 1024, 768, false}, {false, false}},
        {"a whole game",
         R"({"Window": {"Width": 960, "Height": 640, "Resizable": true, "MinimumWidth": 480,
             "MinimumHeight": 320, "FullScreen": true}, "Engine": {"Threads": true, "Storage": true}})",
         {960, 640, true, 480, 320, true},
         {true, true}},
        {"a fixed window keeps its page's size whatever the minimum says",
         R"({"Window": {"Width": 800, "Height": 600, "MinimumWidth": 400}})",
         {800, 600, false, 800, 600, false},
         {false, false}},
        {"a minimum above the size is the size",
         R"({"Window": {"Width": 800, "Height": 600, "Resizable": true, "MinimumWidth": 900}})",
         {800, 600, true, 800, 600, false},
         {false, false}},
        {"values the build refuses read as the defaults",
         R"({"Window": {"Width": 5, "Height": "600", "Resizable": 1, "FullScreen": "yes"},
             "Engine": {"Threads": "true", "Storage": null}})",
         {1024, 768, false, 1024, 768, false},
         {false, false}},
        {"objects of the wrong kind",
         R"({"Window": [1], "Engine": true})",
         {1024, 768, false, 1024, 768, false},
         {false, false}},
    };
    for (const Case& c : cases) {
        // Every case reuses one file name, so the expectations rely on each write replacing the
        // previous text.
        auto dictionary = InformationDictionary::load(scratch.write("info.json", c.json));
        GameWindow window = dictionary.window();
        EXPECT_EQ(window.width, c.window.width) << c.name;
        EXPECT_EQ(window.height, c.window.height) << c.name;
        EXPECT_EQ(window.resizable, c.window.resizable) << c.name;
        // The minimum never exceeds the size: with a width of 800, a given 900 comes back as 800,
        // and an absent minimum height becomes the height, 600. When the window isn't resizable,
        // even a smaller 400 gives way to 800.
        EXPECT_EQ(window.minimumWidth, c.window.minimumWidth) << c.name;
        EXPECT_EQ(window.minimumHeight, c.window.minimumHeight) << c.name;
        EXPECT_EQ(window.fullScreen, c.window.fullScreen) << c.name;
        EXPECT_EQ(dictionary.engine().threads, c.engine.threads) << c.name;
        EXPECT_EQ(dictionary.engine().storage, c.engine.storage) << c.name;
    }
}

TEST(InformationDictionary, OriginsAreTheTextsOfTheirList) {
    ScratchFolder scratch;
    auto none = InformationDictionary::load(scratch.write("none.json", R"({"Name": "x"})"));
    EXPECT_TRUE(none.origins().empty());
    // A lone text is not taken as a list of one.
    auto wrong = InformationDictionary::load(scratch.write("wrong.json", R"({"Origins": "x"})"));
    EXPECT_TRUE(wrong.origins().empty());
    // The number and the null are dropped one by one, without spoiling the list, and the remaining
    // texts keep their order.
    auto some = InformationDictionary::load(scratch.write(
        "some.json", R"({"Origins": ["https://api.example.com", 5, null, "http://127.0.0.1:1"]})"));
    EXPECT_EQ(some.origins(),
              (std::vector<std::string>{"https://api.example.com", "http://127.0.0.1:1"}));
}

}  // namespace
}  // namespace qm
