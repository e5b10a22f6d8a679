// The command-line parser: one table of command lines and what they give.
#include <gtest/gtest.h>

#include "engine/command_line.h"

namespace {

struct Case {
    const char* line;
    bool ok;
    const char* reason;  // when !ok
    bool automatic, uninstall;
    const char* uninstallName;
    const char* directory;
    const char* product;
    const char* runAfter;
    const char* batch1;
    const char* batch3;
};

const Case kCases[] = {
    {"", true, "", false, false, "", "", "", "", "", ""},
    {"  \t\r\n ", true, "", false, false, "", "", "", "", "", ""},
    {"/a", true, "", true, false, "", "", "", "", "", ""},
    {"-A", true, "", true, false, "", "", "", "", "", ""},
    {"/D:\"C:\\Program Files\\My App\"", true, "", false, false, "", "C:\\Program Files\\My App", "", "", "", ""},
    {"-d:\"C:\\With Space\"", true, "", false, false, "", "C:\\With Space", "", "", "", ""},
    {"/d:C:\\Plain", true, "", false, false, "", "C:\\Plain", "", "", "", ""},
    {"/d:\"C:\\Open quote /a", true, "", false, false, "", "C:\\Open quote /a", "", "", "", ""},
    {"/n:\"Big Product\" /a", true, "", true, false, "", "", "Big Product", "", "", ""},
    {"/u:\"My Product\"", true, "", false, true, "My Product", "", "", "", "", ""},
    {"/U", true, "", false, true, "", "", "", "", "", ""},
    {"/uninstall", true, "", false, true, "", "", "", "", "", ""},
    {"/u:\"\"", true, "", false, true, "", "", "", "", "", ""},
    {"/a /u:Name", true, "", true, true, "Name", "", "", "", "", ""},
    {"/r:\"notepad.exe \"\"C:\\read me.txt\"\"\"", true, "", false, false, "", "", "", "notepad.exe \"C:\\read me.txt\"", "", ""},
    {"/r:\"run `x y`\"", true, "", false, false, "", "", "", "run \"x y\"", "", ""},
    {"/b1:\"echo `a`~~echo b\"", true, "", false, false, "", "", "", "", "echo \"a\"\r\necho b", ""},
    {"/B3:\"del x\"", true, "", false, false, "", "", "", "", "", "del x"},
    {"/ - /a", true, "", true, false, "", "", "", "", "", ""},
    {"setup", false, "Unexpected command line parameter:\nsetup", false, false, "", "", "", "", "", ""},
    {"/x", false, "Illegal command line atom:\nx", false, false, "", "", "", "", "", ""},
    {"/r:notepad", false, "Illegal command line atom:\nr:notepad", false, false, "", "", "", "", "", ""},
    {"/b4:\"x\"", false, "Illegal command line atom:\nb4:\"x\"", false, false, "", "", "", "", "", ""},
    {"/aa", false, "Illegal command line atom:\naa", false, false, "", "", "", "", "", ""},
    {"/a \"quoted word\"", false, "Unexpected command line parameter:\n\"quoted word\"", false, false, "", "", "", "", "", ""},
    // Only 19 atoms are read: the illegal 20th is never seen.
    {"/a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /bad", true, "", true, false, "", "", "", "", "", ""},
    {"/a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /bad", false, "Illegal command line atom:\nbad", false, false, "", "", "", "", "", ""},
};

TEST(CommandLine, TableOfCases) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.line);
        CommandLineOptions o;
        String reason;
        ASSERT_EQ(ParseCommandLine(c.line, &o, &reason), c.ok);
        if (!c.ok) {
            EXPECT_STREQ(reason.Text(), c.reason);
            continue;
        }
        EXPECT_EQ(o.automatic, c.automatic);
        EXPECT_EQ(o.uninstall, c.uninstall);
        EXPECT_STREQ(o.uninstallProductName.Text(), c.uninstallName);
        EXPECT_STREQ(o.installDirectory.Text(), c.directory);
        EXPECT_STREQ(o.productName.Text(), c.product);
        EXPECT_STREQ(o.runAfter.Text(), c.runAfter);
        EXPECT_STREQ(o.batchAddition[0].Text(), c.batch1);
        EXPECT_STREQ(o.batchAddition[2].Text(), c.batch3);
    }
}

TEST(CommandLine, UsageTextNamesReasonAndProgram) {
    String text = FormatUsageText("Product name required", "setup.exe");
    EXPECT_STREQ(text.Text(),
                 "Product name required\r\n\r\nUsage:\r\nsetup.exe [/a] [/b1:\"commands\"] [/b2:\"commands\"] "
                 "[/b3:\"commands\"] [/d:\"dir\"] [/n:\"name\"] [/u:\"name\"] [/r:\"program\"]\r\n\r\n"
                 "/a                  \tAutomatic mode.\r\n/d:\"dir\"        \tOverride installation directory.\r\n"
                 "/b1:\"commands\"\tAdd commands to the end of the Pre-Installation Batch.\r\n"
                 "/b2:\"commands\"\tAdd commands to the end of the Post-Installation Batch.\r\n"
                 "/b3:\"commands\"\tAdd commands to the end of the Installation-Exit Batch.\r\n"
                 "/n:\"name\"\tOverride product name.\r\n/u:\"name\"\tUninstall product by name.\r\n"
                 "/r:\"program\"\tRun the specified program after a successful installation.");
}

TEST(CommandLine, OwnPathAtTheFrontOfTheLine) {
    struct PathCase {
        const char* line;
        const char* path;
        const char* options;  // the text after the path
    };
    const PathCase cases[] = {
        {"\"C:\\My Apps\\setup.exe\" /a", "C:\\My Apps\\setup.exe", " /a"},
        {"\"C:\\My Apps\\setup\"/a", "C:\\My Apps\\setup.EXE", "/a"},
        {"\"C:\\Unclosed quote", "C:\\Unclosed quote.EXE", ""},
        {"setup.exe /a /d:x", "setup.exe", " /a /d:x"},
        {"C:\\My Apps\\setup.exe /a", "C:\\My.EXE", " Apps\\setup.exe /a"},
        {"C:\\dir.d\\setup", "C:\\dir.d\\setup.EXE", ""},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.line);
        String line(c.line);
        int32_t at = -1;
        EXPECT_STREQ(OwnPathFromCommandLine(line, &at).Text(), c.path);
        EXPECT_STREQ(line.Substring(at).Text(), c.options);
    }
}

TEST(CommandLine, OptionsAfterTheModulePath) {
    const String module("C:\\Downloads\\My Apps\\setup.exe");
    struct AfterCase {
        const char* line;
        int32_t at;  // -1: the line does not start with the path
    };
    const AfterCase cases[] = {
        {"C:\\Downloads\\My Apps\\setup.exe /a", 30},
        {"c:\\downloads\\MY APPS\\SETUP.EXE\t/a", 30},
        {"C:\\Downloads\\My Apps\\setup.exe", 30},
        {"\"C:\\Downloads\\My Apps\\setup.exe\" /a", 32},
        {"C:\\Downloads\\My Apps\\setup /a", 26},
        {"\"C:\\Downloads\\My Apps\\setup\"/a", 28},
        {"C:\\Downloads\\My Apps\\setup.exe.bak /a", -1},
        {"C:\\Downloads\\My Apps\\setupx /a", -1},
        {"\"C:\\Downloads\\My Apps\\setup.exe /a", -1},
        {"installer /a", -1},
        {"", -1},
    };
    for (const AfterCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(OptionsAfterPath(String(c.line), module), c.at);
    }
    // A module name without an extension is only matched whole.
    EXPECT_EQ(OptionsAfterPath(String("C:\\Tools\\setup /a"), String("C:\\Tools\\setup")), 14);
    EXPECT_EQ(OptionsAfterPath(String("C:\\Tools\\x /a"), String("C:\\Tools\\x.y\\setup")), -1);
}

}  // namespace
