// Bad project files: each gives one file:line error naming the problem, and
// the build writes no installer.
#include <gtest/gtest.h>

#include "builder/project.h"
#include "builder/project_error.h"
#include "builder_fixture.h"

using namespace builder_test;

namespace {

struct ErrorCase {
    const char* name;
    std::string project;
    int line;
    const char* message;   // a part of the message
};

std::vector<ErrorCase> ErrorCases()
{
    const std::string head = "[product]\nname = \"Widget\"\n";   // lines 1-2
    return {
        {"missing file", head + "[[file]]\nsource = \"nothing.txt\"\n", 4, "file not found: nothing.txt"},
        {"unknown key", head + "[window]\ntitle = \"x\"\ncolor = \"#FFFFFF\"\n", 5, "unknown key 'color' in [window]"},
        {"unknown top-level table", head + "[widnow]\n", 3, "unknown key 'widnow' at the top level"},
        {"wrong type", head + "[installer]\nmin_step_time = \"fast\"\n", 4, "'min_step_time' must be an integer"},
        {"value out of range", head + "[installer]\nmin_step_time = 10000\n", 4, "between 0 and 9999"},
        {"bad flag name", head + "[flags]\nno_greting = true\n", 4, "unknown flag 'no_greting'"},
        {"bad word", head + "[[file]]\nsource = \"a.txt\"\nkind = \"sytem\"\n", 5, "use one of: normal, shared"},
        {"glob matching nothing", head + "[[file]]\nsource = \"docs/*.pdf\"\n", 4, "no file matches docs/*.pdf"},
        {"duplicate destination",
         head + "[[file]]\nsource = \"a.txt\"\n[[file]]\nsource = \"docs/*.txt\"\ndestination = \"..\\\\\"\n"
                "[[file]]\nsource = \"docs/a.txt\"\nname = \"A.TXT\"\n",
         9, "two files have the same destination A.TXT"},
        {"TOML syntax", head + "[pages\n", 3, ""},
        {"missing product name", "[product]\nversion = \"1\"\n", 1, "needs a non-empty 'name'"},
        {"undefined define", head + "[uninstall]\nfile_name = \"${nope}.exe\"\n", 4, "undefined name ${nope}"},
        {"text outside the code page", head + "[window]\ntitle = \"\xE2\x86\x92\"\n", 4, "U+2192 is not in code page 1252"},
        {"shortcut option on a kind without shortcuts",
         head + "[[file]]\nsource = \"a.txt\"\nkind = \"system\"\ndesktop_shortcut = true\n", 6, "kind normal or startup"},
        {"language table not in the order",
         head + "[languages]\norder = [\"English\"]\n[languages.Deutsch]\n", 5, "does not list"},
        {"registry path below an unknown root",
         head + "[[uninstall_value]]\nname = \"\\\\HKXX\\\\Software\\\\Acme\\\\Mode\"\ndata = \"1\"\n", 4,
         "must begin with \\HKLM\\, \\HKCU\\"},
    };
}

}  // namespace

TEST(ProjectErrors, OneFileLineErrorEach)
{
    for (const ErrorCase& c : ErrorCases()) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.Write("a.txt", "a");
        folder.Write("docs/a.txt", "a");
        std::string path = folder.Write("project.toml", c.project);
        try {
            LoadProject(path, {});
            ADD_FAILURE() << "no error";
        } catch (const ProjectError& error) {
            EXPECT_EQ(error.File(), path);
            EXPECT_EQ(error.Line(), c.line) << error.what();
            EXPECT_NE(error.Message().find(c.message), std::string::npos) << error.what();
            EXPECT_EQ(std::string(error.what()).rfind(path + ":" + std::to_string(c.line) + ": ", 0), 0u);
        }
    }
}

TEST(ProjectErrors, TheCommandReportsOnceAndWritesNothing)
{
    for (const ErrorCase& c : ErrorCases()) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.Write("a.txt", "a");
        folder.Write("docs/a.txt", "a");
        std::string stub = folder.Write("stub.exe", MakeTestStub());
        std::string path = folder.Write("project.toml", c.project);
        std::string output = folder / "setup.exe";
        ToolRun run = RunTool({"build", path, "--stub", stub, "-o", output});
        EXPECT_EQ(run.exitCode, 3);
        EXPECT_EQ(run.err.rfind(path + ":" + std::to_string(c.line) + ": ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_FALSE(FileExists(output));
    }
}
