// The parents of the installation folder in "delunins.bat": which listed
// folders are parents the installation created, and their "rd" lines after
// the installation folder, deepest first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uninstall/uninstall_fixture.h"
#include "uninstall/self_delete.h"

using namespace uninstall_test;

namespace {

Vector<String> Folders(const std::vector<std::string>& paths) {
    Vector<String> folders;
    for (const std::string& p : paths) folders.Add(Str(p.c_str()));
    return folders;
}

std::vector<std::string> Texts(const Vector<String>& folders) {
    std::vector<std::string> texts;
    for (int32_t i = 0; i < folders.Count(); ++i) texts.push_back(Std(folders[i]));
    return texts;
}

TEST(SelfDeleteParents, OnlyFoldersAboveTheInstallationFolder) {
    struct Case {
        const char* what;
        std::vector<std::string> listed;
        std::vector<std::string> parents;
    } cases[] = {
        {"parents deepest first, any letter case",
         {"C:\\Pub", "c:\\pub\\Hello", "C:\\Pub\\Hello\\App\\Data"},
         {"c:\\pub\\Hello", "C:\\Pub"}},
        {"a trailing backslash is dropped", {"C:\\Pub\\"}, {"C:\\Pub"}},
        {"the folder itself, below it, beside it and the root stay out",
         {"C:\\Pub\\Hello\\App", "C:\\Pub\\Hello\\App\\Sub", "C:\\Pub\\Hel", "C:\\Pub\\Hello2", "C:\\"},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Texts(ParentsOfInstallFolder(Folders(c.listed), Str("C:\\Pub\\Hello\\App"))), c.parents);
    }
}

TEST(SelfDeleteParents, RemovedAfterTheInstallationFolder) {
    std::string text = Std(BuildSelfDeleteBatch(Str("C:\\Pub\\App\\u\\unins.exe"), Str("C:\\Pub\\App"), Str("u"),
                                                 Str("C:\\Temp\\delunins.bat"),
                                                 Folders({"C:\\Pub\\100%"})));
    std::string tail =
        "rd \"C:\\Pub\\App\\u\"\r\n"
        "rd \"C:\\Pub\\App\"\r\n"
        "rd \"C:\\Pub\\100%%\"\r\n"
        "del \"C:\\Temp\\delunins.bat\"\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

}  // namespace
