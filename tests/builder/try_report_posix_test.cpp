// The pieces of `ostrivane try` that need no Wine: reading regedit exports,
// the differences of files and registry, shell links, the log's outcome,
// the judgement of a try and the command's refusals before Wine starts.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "builder/text_encoding.h"
#include "builder/try_report.h"
#include "builder/try_snapshot.h"
#include "builder_fixture.h"

using namespace builder_test;

namespace {

std::string Utf16Export(const std::string& utf8)
{
    std::u32string points;
    size_t bad = 0;
    EXPECT_TRUE(DecodeUtf8(utf8, points, bad));
    return "\xFF\xFE" + ToUtf16Le(points);
}

const char kExport[] =
    "Windows Registry Editor Version 5.00\r\n"
    "\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Acme\\Widget]\r\n"
    "@=\"default \\\"quoted\\\" C:\\\\path\"\r\n"
    "\"Count\"=dword:0000002a\r\n"
    "\"Blob\"=hex:01,02,\\\r\n"
    "  03,ff\r\n"
    "\"Path\"=hex(2):25,00,41,00,25,00,00,00\r\n"
    "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
    "\"Caf\xC3\xA9\"=\"cr\xC3\xA8me\"\r\n"
    "\r\n"
    "[HKEY_CURRENT_USER\\Software\\Acme]\r\n";

TEST(TryRegistry, ExportsAreReadAsKeysAndValues)
{
    for (const std::string& bytes : {Utf16Export(kExport), std::string(kExport)}) {
        RegistrySnapshot snapshot;
        std::string error;
        ASSERT_TRUE(ParseRegistryExport(bytes, snapshot, error)) << error;
        ASSERT_EQ(snapshot.size(), 2u);
        const auto& values = snapshot.at("HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Acme\\Widget").values;
        ASSERT_EQ(values.size(), 6u);
        EXPECT_EQ(RegistryDataText(values.at("")), "default \"quoted\" C:\\path");
        EXPECT_EQ(RegistryDataText(values.at("Count")), "42");
        EXPECT_EQ(RegistryDataText(values.at("Blob")), "01 02 03 ff");
        EXPECT_EQ(RegistryDataText(values.at("Path")), "%A%");
        EXPECT_EQ(RegistryDataText(values.at("List")), "a\nb");
        EXPECT_EQ(RegistryDataText(values.at("Caf\xC3\xA9")), "cr\xC3\xA8me");
        EXPECT_TRUE(snapshot.at("HKEY_CURRENT_USER\\Software\\Acme").values.empty());
    }
    RegistrySnapshot snapshot;
    std::string error;
    EXPECT_FALSE(ParseRegistryExport("[HKEY_CURRENT_USER\\Software]\r\n", snapshot, error));
    EXPECT_FALSE(error.empty());

    EXPECT_EQ(RegistryDisplayPath("HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Acme"), "HKLM\\Software\\Acme");
    EXPECT_EQ(RegistryDisplayPath("HKEY_CURRENT_USER\\Software\\Wow6432NodeX"), "HKCU\\Software\\Wow6432NodeX");
    EXPECT_EQ(RegistryDisplayPath("HKEY_CLASSES_ROOT\\.txt"), "HKCR\\.txt");
}

TEST(TryRegistry, DifferencesByKeyAndValueWithoutTheSkippedKeys)
{
    RegistrySnapshot before, after;
    before["HKEY_LOCAL_MACHINE\\Software\\Kept"].values = {{"Same", "\"1\""}, {"Edited", "dword:00000001"},
                                                           {"Dropped", "\"x\""}};
    before["HKEY_LOCAL_MACHINE\\Software\\Gone"].values = {{"V", "\"old\""}};
    after["HKEY_LOCAL_MACHINE\\Software\\Kept"].values = {{"Same", "\"1\""}, {"Edited", "dword:00000002"},
                                                          {"New", "\"n\""}};
    after["HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Fresh"].values = {{"", "\"d\""}};
    after["HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Wine\\Noise"].values = {{"X", "\"1\""}};
    after["HKEY_LOCAL_MACHINE\\Software\\Winery"].values = {};
    std::vector<RegistryChange> changes = DiffRegistry(before, after, {"HKLM\\Software\\Wine"});
    std::vector<std::string> seen;
    for (const RegistryChange& c : changes)
        seen.push_back(std::string(ChangeName(c.kind)) + " " + RegistryDisplayPath(c.key) +
                       (c.wholeKey ? "" : " " + c.name + "=" + c.data));
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "changed HKLM\\Software\\Kept Edited=2", "added HKLM\\Software\\Kept New=n",
                        "added HKLM\\Software\\Winery", "added HKLM\\Software\\Fresh",
                        "added HKLM\\Software\\Fresh =d", "removed HKLM\\Software\\Gone",
                        "removed HKLM\\Software\\Gone V=old", "removed HKLM\\Software\\Kept Dropped=x"}));
}

TEST(TryFiles, SnapshotsAndTheirDifferences)
{
    namespace fs = std::filesystem;
    TempFolder drive;
    drive.Write("Program Files/App/a.txt", "A");
    drive.Write("Program Files/App/b.txt", "B");
    drive.Write("skipped/inside.txt", "S");
    fs::create_symlink(drive.Path() + "/Program Files", drive.Path() + "/link");
    FileSnapshot before = TakeFileSnapshot(drive.Path(), 'C', {"c:\\SKIPPED\\"});
    EXPECT_EQ(before.size(), 2u);
    EXPECT_TRUE(before.count("C:\\Program Files\\App\\a.txt"));
    drive.Write("Program Files/App/a.txt", "AAA");
    drive.Write("Program Files/App/c.txt", "CC");
    fs::remove(drive.Path() + "/Program Files/App/b.txt");
    std::vector<FileChange> changes = DiffFiles(before, TakeFileSnapshot(drive.Path(), 'C', {"C:\\skipped\\"}));
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].kind, kChangeChanged);
    EXPECT_EQ(changes[0].size, 3);
    EXPECT_EQ(changes[1].kind, kChangeAdded);
    EXPECT_EQ(changes[1].path, "C:\\Program Files\\App\\c.txt");
    EXPECT_EQ(changes[2].kind, kChangeRemoved);
    EXPECT_EQ(changes[2].path, "C:\\Program Files\\App\\b.txt");
}

void Put16(std::string& b, uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }
void Put32(std::string& b, uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }

void PutCounted(std::string& b, const std::string& ascii, bool countZero)
{
    Put16(b, static_cast<uint16_t>(ascii.size() + (countZero ? 1 : 0)));
    for (char c : ascii)
        Put16(b, static_cast<uint16_t>(c));
    if (countZero)
        Put16(b, 0);
}

TEST(TryShortcuts, TargetArgumentsAndWorkingFolder)
{
    for (bool countZero : {false, true}) {
        std::string link("\x4C\x00\x00\x00\x01\x14\x02\x00\x00\x00\x00\x00\xC0\x00\x00\x00\x00\x00\x00\x46", 20);
        Put32(link, 0x1 | 0x2 | 0x10 | 0x20 | 0x80);  // id list, link info, working folder, arguments, Unicode
        link.resize(0x4C, '\0');
        Put16(link, 4);
        link += std::string("\x02\x00\x00\x00", 4);   // an id list of one empty item
        const std::string target = "C:\\Program Files\\App\\app.exe";
        Put32(link, static_cast<uint32_t>(28 + target.size() + 1));
        Put32(link, 28);
        Put32(link, 1);
        Put32(link, 0);
        Put32(link, 28);
        Put32(link, 0);
        Put32(link, 0);
        link += target + '\0';
        PutCounted(link, "C:\\Program Files\\App", countZero);
        PutCounted(link, "--greet \"you\"", countZero);
        ShellLinkInfo info;
        ASSERT_TRUE(ReadShellLink(link, info));
        EXPECT_EQ(info.target, target);
        EXPECT_EQ(info.workingFolder, "C:\\Program Files\\App");
        EXPECT_EQ(info.arguments, "--greet \"you\"");
    }
    ShellLinkInfo info;
    EXPECT_FALSE(ReadShellLink("not a link at all, but long enough to be one if it only had the header", info));
}

TEST(TryLog, TheLastBlockTellsTheOutcome)
{
    std::string outcome, text;
    const std::string completed = "Install type: New\r\n\r\nInstallation complete.\r\n";
    const std::string failed = "Install type: Reinstall\r\n\r\n*** FAILURE SUMMARY ***\r\nFailed to write a.txt\r\n";
    const std::string separator = "\r\n**********************************************\r\n";
    ReadLogOutcome(completed, outcome, text);
    EXPECT_EQ(outcome, "completed");
    EXPECT_EQ(text, "Installation complete.");
    ReadLogOutcome(completed + separator + failed, outcome, text);
    EXPECT_EQ(outcome, "failed");
    EXPECT_EQ(text, "Failed to write a.txt");
    ReadLogOutcome(failed + separator + completed, outcome, text);
    EXPECT_EQ(outcome, "completed");
}

TEST(TryJudgement, ProblemsAndExitCodes)
{
    auto clean = []() {
        TryReport r;
        r.install.started = true;
        r.install.exitCode = 1;
        r.files.push_back(FileChange{kChangeAdded, "C:\\App\\a.txt", 1});
        r.uninstallKey = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\App";
        r.uninstallValues = {{"QuietUninstallString", "\"C:\\App\\u.exe\" /a /u:\"App\""}};
        r.logOutcome = "completed";
        r.uninstallRan = true;
        r.uninstall.started = true;
        return r;
    };
    struct Case {
        const char* what;
        void (*change)(TryReport&);
        int code;
        const char* problem;
    } cases[] = {
        {"clean", [](TryReport&) {}, 0, ""},
        {"distinct codes, installed with a restart", [](TryReport& r) { r.distinctExitCodes = true; r.install.exitCode = 3010; }, 0, ""},
        {"distinct codes, failed", [](TryReport& r) { r.distinctExitCodes = true; r.install.exitCode = 1603; }, 12, "exit code 1603"},
        {"timed out", [](TryReport& r) { r.install.timedOut = true; }, 12, "did not end within the time-out"},
        {"a failure summary", [](TryReport& r) { r.logOutcome = "failed"; }, 12, "failure summary"},
        {"no uninstall entry", [](TryReport& r) { r.uninstallKey.clear(); r.uninstallRan = false; }, 12, "no uninstall entry"},
        {"nothing changed", [](TryReport& r) { r.files.clear(); r.uninstallKey.clear(); r.uninstallRan = false; }, 12, "changed nothing"},
        {"a file left", [](TryReport& r) { r.leftFiles.push_back(FileChange{kChangeAdded, "C:\\App\\a.txt", 1}); }, 13,
         "1 files and 0 registry entries were left behind"},
        {"the uninstaller failed", [](TryReport& r) { r.uninstall.exitCode = 1; }, 13, "uninstaller ended with exit code 1"},
        {"no quiet uninstall", [](TryReport& r) { r.uninstallValues.clear(); r.uninstallRan = false; }, 13, "no QuietUninstallString"},
        {"not uninstallable", [](TryReport& r) { r.canUninstall = false; r.uninstallKey.clear(); r.uninstallRan = false; }, 13,
         "can't be uninstalled"},
    };
    for (const Case& c : cases) {
        TryReport r = clean();
        c.change(r);
        JudgeTry(r);
        EXPECT_EQ(TryExitCode(r), c.code) << c.what;
        std::string all;
        for (const std::string& p : r.installProblems)
            all += p + "\n";
        for (const std::string& p : r.uninstallProblems)
            all += p + "\n";
        EXPECT_NE(all.find(c.problem), std::string::npos) << c.what << ": " << all;
        if (!*c.problem) {
            EXPECT_TRUE(all.empty()) << c.what << ": " << all;
        }
        // Both forms of the report say the same; the JSON one parses.
        Json json;
        ASSERT_TRUE(ParseJson(TryReportText(r, true), json)) << c.what;
        EXPECT_EQ(json["exit_code"].number, c.code) << c.what;
        EXPECT_NE(TryReportText(r, false).find("exit_code: " + std::to_string(c.code)), std::string::npos);
    }
}

TEST(TryCommand, RefusesBeforeWineStarts)
{
    TempFolder folder;
    // Not an installer: the code verify would give.
    std::string plain = folder.Write("plain.exe", MakeTestStub());
    ToolRun notInstaller = RunTool({"try", plain});
    EXPECT_EQ(notInstaller.exitCode, 6) << notInstaller.err;
    EXPECT_EQ(RunTool({"try"}).exitCode, 2);

    // An installer, but no Wine on the PATH (only what the tool run needs).
    folder.Write("payload/a.txt", "A");
    folder.Write("project.toml", "[product]\nname = \"Widget\"\n[[file]]\nsource = \"payload/a.txt\"\n");
    ASSERT_EQ(RunTool({"build", folder / "project.toml", "--stub", plain, "-o", folder / "setup.exe"}).exitCode, 0);
    std::string bin = folder / "bin";
    std::filesystem::create_directories(bin);
    std::filesystem::create_symlink("/usr/bin/timeout", bin + "/timeout");
    std::string path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", bin.c_str(), 1);
    ToolRun noWine = RunTool({"try", folder / "setup.exe"});
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(noWine.exitCode, kTryExitNoWine);
    EXPECT_NE(noWine.err.find("needs Wine and Xvfb, and wine, wineserver, Xvfb were not found"), std::string::npos)
        << noWine.err;
    EXPECT_NE(noWine.err.find("apt-get install wine wine32:i386 xvfb"), std::string::npos);
}

}  // namespace
