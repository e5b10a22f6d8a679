// `ostrivane new`: the project it writes builds at once into an installer
// that verifies and holds the payload folder's read-me, under the given
// product name; names a product can't have and taken folders are refused
// without writing anything.
#include <gtest/gtest.h>

#include <filesystem>

#include "builder_fixture.h"

using namespace builder_test;
namespace fs = std::filesystem;

TEST(NewCommand, TheNewProjectBuildsAtOnce)
{
    for (std::string name : {"Widget", "M\xC3\xBCller's Tool 2"}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        std::string project = folder / "made";
        ToolRun made = RunTool({"new", name, "--folder", project});
        ASSERT_EQ(made.exitCode, 0) << made.err;
        EXPECT_TRUE(FileExists(project + "/" + name + ".toml"));
        EXPECT_TRUE(FileExists(project + "/payload/readme.txt"));
        EXPECT_EQ(ReadFile(project + "/" + name + ".toml").rfind("#:schema ./project-file.schema.json\n", 0), 0u);
        EXPECT_EQ(ReadFile(project + "/project-file.schema.json"), RunTool({"schema"}).out);

        std::string stub = folder.Write("stub.exe", MakeTestStub());
        ToolRun build = RunTool({"build", project + "/" + name + ".toml", "--stub", stub, "-o", folder / "setup.exe"});
        ASSERT_EQ(build.exitCode, 0) << build.err;
        EXPECT_EQ(build.err, "");   // no warnings either
        ASSERT_EQ(RunTool({"verify", folder / "setup.exe"}).exitCode, 0);
        Json report;
        ASSERT_TRUE(ParseJson(RunTool({"inspect", "--json", folder / "setup.exe"}).out, report));
        EXPECT_EQ(report["script"]["product_name"].text, name);
        ASSERT_EQ(report["files"].items.size(), 1u);
        EXPECT_EQ(report["files"][0]["name"].text, "readme.txt");
        EXPECT_EQ(report["files"][0]["size"].number, static_cast<double>(ReadFile(project + "/payload/readme.txt").size()));
    }
}

TEST(NewCommand, RefusesBadNamesAndTakenFolders)
{
    TempFolder folder;
    struct Case {
        std::string name;
        int exitCode;
        const char* message;
    } cases[] = {
        {"", 2, "the product name is empty"},
        {"a/b", 2, "can't name a product's file"},
        {"say \"hi\"", 2, "can't name a product's file"},
        {"tab\there", 2, "can't name a product's file"},
        {"\xCE\xA9mega", 2, "U+03A9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolRun run = RunTool({"new", c.name, "--folder", folder / "made"});
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(FileExists(folder / "made"));
    }
    // A folder that holds anything is left as it is.
    std::string kept = folder.Write("taken/notes.txt", "mine");
    ToolRun taken = RunTool({"new", "Widget", "--folder", folder / "taken"});
    EXPECT_EQ(taken.exitCode, 1);
    EXPECT_NE(taken.err.find("already exists"), std::string::npos) << taken.err;
    EXPECT_EQ(ReadFile(kept), "mine");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "taken"), fs::directory_iterator()), 1);
    // An empty folder is taken as it is.
    fs::create_directories(folder / "empty");
    EXPECT_EQ(RunTool({"new", "Widget", "--folder", folder / "empty"}).exitCode, 0);
    EXPECT_TRUE(FileExists(folder / "empty/Widget.toml"));
}
