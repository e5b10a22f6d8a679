// Start-up of the real installer stub under Wine: the command line's usage
// box, the missing-payload message, the own-path fallback, and the fatal
// road (box texts read through the UI driver, exit codes).
#include <gtest/gtest.h>

#include "e2e_fixture.h"

namespace {

const char kNoData[] =
    "This program performs installations and uninstallations.\r\nThere is no installation data present.\r\n"
    "No uninstallation parameters were specified.\r\n\r\nYou should not delete this program or execute it directly.";

const char kUsageTail[] =
    "\r\n\r\nUsage:\r\nstub.exe [/a] [/b1:\"commands\"] [/b2:\"commands\"] [/b3:\"commands\"] [/d:\"dir\"] "
    "[/n:\"name\"] [/u:\"name\"] [/r:\"program\"]\r\n\r\n/a                  \tAutomatic mode.\r\n"
    "/d:\"dir\"        \tOverride installation directory.\r\n"
    "/b1:\"commands\"\tAdd commands to the end of the Pre-Installation Batch.\r\n"
    "/b2:\"commands\"\tAdd commands to the end of the Post-Installation Batch.\r\n"
    "/b3:\"commands\"\tAdd commands to the end of the Installation-Exit Batch.\r\n"
    "/n:\"name\"\tOverride product name.\r\n/u:\"name\"\tUninstall product by name.\r\n"
    "/r:\"program\"\tRun the specified program after a successful installation.";

// The usage tail as a program of another file name shows it.
std::string UsageTailOf(const std::string& program) {
    std::string tail = kUsageTail;
    tail.replace(tail.find("stub.exe"), 8, program);
    return tail;
}

struct StartCase {
    const char* arguments;
    std::string text;  // the one box expected, caption "Error"
};

const std::string kNineteenAtoms = "/a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a /a";

TEST(Startup, BoxesOfTheBareStub) {
    const StartCase cases[] = {
        {"", kNoData},
        {"/a", kNoData},
        {"/x", std::string("Illegal command line atom:\nx") + kUsageTail},
        {"/u", std::string("Product name required") + kUsageTail},
        {"/u:\"\"", std::string("Product name required") + kUsageTail},
        {"setup", std::string("Unexpected command line parameter:\nsetup") + kUsageTail},
        {"/b4:\"x y\"", std::string("Illegal command line atom:\nb4:\"x y\"") + kUsageTail},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        e2e::Outcome run = e2e::Run("\"" + e2e::StubPath() + "\" " + c.arguments);
        ASSERT_FALSE(run.timedOut);
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].caption, "Error");
        EXPECT_EQ(run.boxes[0].text, c.text);
        EXPECT_EQ(run.exitCode, 1u);
    }
}

TEST(Startup, TwentiethAtomIsIgnored) {
    e2e::Outcome run = e2e::Run("\"" + e2e::StubPath() + "\" " + kNineteenAtoms + " /illegal");
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, kNoData);
    EXPECT_EQ(run.exitCode, 1u);
}

// "C:\...\ost e2e N\setup stub.exe" unquoted names "C:\...\ost.EXE" first;
// the open fails and the module file name is used instead, so the stub
// reaches its own (missing) payload rather than "Error code 1".
TEST(Startup, UnquotedPathWithSpacesFallsBackToModuleName) {
    e2e::ScratchFolder folder;
    std::string copy = folder.File("setup stub.exe");
    ASSERT_TRUE(e2e::CopyTo(e2e::StubPath(), copy));
    e2e::Outcome run = e2e::Run(copy + " /a");
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, kNoData);
    EXPECT_EQ(run.exitCode, 1u);
}

// A program that starts the installer with its application name given may
// pass the own path unquoted, spaces and all: the options are the text
// after that path, wherever the C runtime would have cut the line.
TEST(Startup, OptionsAfterAnUnquotedOwnPathWithSpaces) {
    e2e::ScratchFolder folder;
    std::string sub = folder.File("My Apps");
    ASSERT_TRUE(CreateDirectoryA(sub.c_str(), nullptr));
    std::string copy = sub + "\\setup stub.exe";
    ASSERT_TRUE(e2e::CopyTo(e2e::StubPath(), copy));
    std::string noExtension = copy.substr(0, copy.size() - 4);
    struct NamedCase {
        std::string line;
        std::string text;
    };
    const NamedCase cases[] = {
        {copy + " /a", kNoData},
        {copy, kNoData},
        {copy + " /x", "Illegal command line atom:\nx" + UsageTailOf("setup stub.exe")},
        {copy + "  /d:\"C:\\Some Folder\" /a", kNoData},
        // Without its extension, as a caller may write it.
        {noExtension + " /a", kNoData},
        // A first word that names no file: the text after it.
        {"installer /a", kNoData},
        {"installer /x", "Illegal command line atom:\nx" + UsageTailOf("setup stub.exe")},
    };
    for (const NamedCase& c : cases) {
        SCOPED_TRACE(c.line);
        uidriver::RunOptions options;
        options.application = copy.c_str();
        uidriver::RunResult run = uidriver::RunAnswering(c.line, options);
        ASSERT_TRUE(run.started);
        ASSERT_FALSE(run.timed_out);
        ASSERT_EQ(run.boxes.size(), 1u);
        EXPECT_EQ(run.boxes[0].caption, "Error");
        EXPECT_EQ(run.boxes[0].text, c.text);
        EXPECT_EQ(run.exit_code, 1u);
    }
}

TEST(FatalRoad, InternalFatalShowsThreeLinesAndExitsWithOne) {
    e2e::Outcome run = e2e::Run("\"" + e2e::ProbePath("fatal") + "\" internal");
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, "FATAL ERROR - Fatal Probe");
    EXPECT_EQ(run.boxes[0].text, "Internal Fatal Error\r\nModule: nr_core\r\nLine: 17303");
    EXPECT_EQ(run.exitCode, 1u);
}

TEST(FatalRoad, DisplayHookThatReturnsStillEndsWithOne) {
    e2e::Outcome run = e2e::Run("\"" + e2e::ProbePath("fatal") + "\" hook-returns");
    EXPECT_TRUE(run.boxes.empty());
    EXPECT_EQ(run.exitCode, 1u);
}

TEST(FatalRoad, FatalInsideTheDisplayHookShowsNoSecondBox) {
    e2e::Outcome run = e2e::Run("\"" + e2e::ProbePath("fatal") + "\" reentrant");
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].text, "first fatal error");
    EXPECT_EQ(run.exitCode, 1u);
}

TEST(FatalRoad, OutOfMemoryReport) {
    e2e::Outcome run = e2e::Run("\"" + e2e::ProbePath("fatal") + "\" out-of-memory");
    ASSERT_EQ(run.boxes.size(), 1u);
    const std::string& text = run.boxes[0].text;
    const std::string head =
        "Out Of Memory.\r\nAdvice: Make sure the hard drive is not full.\r\n"
        "Requested size = 2147483632 (0x7FFFFFF0)\r\n\r\nStack contents:";
    ASSERT_EQ(text.compare(0, head.size(), head), 0) << text;
    // The dump's groups start with a lone CR, which Wine's box drops from
    // the text it shows; the two marker words come first either way.
    size_t dump = head.size() + (text[head.size()] == '\r' ? 1 : 0);
    EXPECT_EQ(text.compare(dump, 18, "11223344 55667788 "), 0) << text;
    EXPECT_EQ(run.exitCode, 1u);
}

}  // namespace
