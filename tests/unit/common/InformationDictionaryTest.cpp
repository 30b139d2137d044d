/*
 * Loads damaged files and checks what the caller is left with: a file that fails as a whole gives
 * an empty object and a problem text, while an entry of the wrong type reads as missing with no
 * problem reported.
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
    // Well-formed JSON, so size alone can get it refused: the x's fill maxBytes and the text
    // around them adds 11 bytes.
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
        ASSERT_TRUE(dictionary.problem) << c.name;
        EXPECT_EQ(dictionary.problem->find('\n'), std::string::npos) << c.name;
        // rfind from position 0 can match at the start only, so this asks whether the reason
        // begins with the path.
        EXPECT_EQ(dictionary.problem->rfind(c.path, 0), 0u) << *dictionary.problem;
    }
}

TEST(InformationDictionary, EntriesOfTheWrongTypeReadAsMissing) {
    ScratchFolder scratch;
    auto dictionary = InformationDictionary::load(scratch.write(
        "info.json",
        R"({"Name": 5, "DisplayVersion": [], "UpdateFeedURL": {}, "BuildVersion": "7"})"));
    EXPECT_FALSE(dictionary.problem);
    EXPECT_EQ(dictionary.name(), InformationDictionary::defaultName);
    EXPECT_EQ(dictionary.displayVersion(), "");
    EXPECT_EQ(dictionary.updateFeedURL(), "");
    // applicationId is absent from the file and reads the same as the mistyped entries.
    EXPECT_EQ(dictionary.applicationId(), "");
    EXPECT_EQ(dictionary.buildVersion(), "7");
}

}  // namespace
}  // namespace qm
