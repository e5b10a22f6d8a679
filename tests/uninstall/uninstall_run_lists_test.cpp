// The portable decisions of the uninstall run: progress positions and the
// status minimum, font pairs, folder order, parent paths, registry value
// lines, firewall lines, shared-file entries, the whole-folder refusal and
// the PATH line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/uninstall/uninstall_fixture.h"
#include "uninstall/shared_files.h"
#include "uninstall/uninstall_progress.h"
#include "uninstall/uninstall_run_lists.h"

using namespace uninstall_test;

namespace {

TEST(UninstallProgressTable, FilePositionsRunFrom11Towards93)
{
    struct Case {
        int32_t index, count;
        int expected;
    } cases[] = {
        {0, 1, 11}, {0, 10, 11}, {1, 10, 19}, {9, 10, 84}, {99, 100, 92}, {5, 0, 11},
        // A large list must not overflow on the way.
        {2000000000, 2100000000, 89},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileProgressPosition(c.index, c.count), c.expected) << c.index << "/" << c.count;
}

TEST(UninstallProgressTable, StatusMinimumIs600Ms)
{
    EXPECT_EQ(StatusWaitLeft(0), 600u);
    EXPECT_EQ(StatusWaitLeft(550), 50u);
    EXPECT_EQ(StatusWaitLeft(600), 0u);
    EXPECT_EQ(StatusWaitLeft(0xFFFFFFF0u), 0u);
}

TEST(UninstallProgressTable, DefaultProgressShowsNothingAndCanBeReplaced)
{
    struct Recorder : UninstallProgress {
        std::vector<int> positions;
        void SetPosition(int position) override { positions.push_back(position); }
    } recorder;
    UninstallProgress* before = SetUninstallProgress(&recorder);
    TheUninstallProgress().SetPosition(42);
    SetUninstallProgress(nullptr);
    TheUninstallProgress().SetPosition(7);  // the quiet default
    EXPECT_EQ(recorder.positions, std::vector<int>{42});
    SetUninstallProgress(before);
}

TEST(UninstallBackupName, DropsBackslashesAndLineBreaks)
{
    EXPECT_EQ(Std(BackupValueName(Str("Example"))), "Example Backup");
    EXPECT_EQ(Std(BackupValueName(Str("A\\B\r\n\tC"))), "ABC Backup");
}

std::vector<std::string> Fonts(const char* value)
{
    Vector<FontPair> pairs;
    ParseFontPairs(Str(value), pairs);
    std::vector<std::string> out;
    for (int32_t i = 0; i < pairs.Count(); ++i) out.push_back(Std(pairs[i].name) + "|" + Std(pairs[i].file));
    return out;
}

TEST(UninstallFontPairs, QuotedPairsUpToTheFirstEmptyPart)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(Fonts("\"Example Sans\" \"exsans.ttf\" "), V({"Example Sans|exsans.ttf"}));
    EXPECT_EQ(Fonts(" \t\r\n\"A\"\r\n\"a.ttf\"\t\"B \"\"Bold\"\"\" \"b.ttf\""),
              V({"A|a.ttf", "B \"Bold\"|b.ttf"}));
    EXPECT_EQ(Fonts("\"A\" \"a.ttf\" \"\" \"x.ttf\" \"C\" \"c.ttf\""), V({"A|a.ttf"}));
    EXPECT_EQ(Fonts("\"A\" \"\" \"B\" \"b.ttf\""), V());
    EXPECT_EQ(Fonts("\"A\""), V());
    EXPECT_EQ(Fonts("A a.ttf"), V());
    EXPECT_EQ(Fonts(""), V());
    // An unterminated last text runs to the end of the value.
    EXPECT_EQ(Fonts("\"A\" \"a.ttf"), V({"A|a.ttf"}));
}

TEST(UninstallFolders, LongestFirst)
{
    Vector<String> folders;
    for (const char* f : {"C:\\P\\App", "C:\\P\\App\\Data\\Cache", "C:\\P\\App\\Doc", "C:\\P\\App\\Data"})
        folders.Add(Str(f));
    SortFoldersLongestFirst(folders);
    ASSERT_EQ(folders.Count(), 4);
    EXPECT_EQ(Std(folders[0]), "C:\\P\\App\\Data\\Cache");
    EXPECT_EQ(Std(folders[1]), "C:\\P\\App\\Data");
    EXPECT_EQ(Std(folders[2]), "C:\\P\\App\\Doc");
    EXPECT_EQ(Std(folders[3]), "C:\\P\\App");
}

TEST(UninstallFolders, ParentPath)
{
    EXPECT_EQ(Std(ParentPath(Str("C:\\P\\App"))), "C:\\P");
    EXPECT_EQ(Std(ParentPath(Str("C:\\P\\App\\"))), "C:\\P");
    EXPECT_EQ(Std(ParentPath(Str("C:\\P"))), "C:");
    EXPECT_EQ(Std(ParentPath(Str("C:"))), "");
    EXPECT_EQ(Std(ParentPath(Str("uninst\\sub"))), "uninst");
    EXPECT_EQ(Std(ParentPath(Str("uninst"))), "");
}

TEST(UninstallRegistryLines, SplitAtTheLastBackslash)
{
    String key, value;
    ASSERT_TRUE(SplitRegistryValueLine(Str("\\HKCU\\Software\\Example\\Mode"), key, value));
    EXPECT_EQ(Std(key), "\\HKCU\\Software\\Example");
    EXPECT_EQ(Std(value), "Mode");
    ASSERT_TRUE(SplitRegistryValueLine(Str("\\HKLM\\Software\\Example\\"), key, value));
    EXPECT_EQ(Std(value), "");
    EXPECT_FALSE(SplitRegistryValueLine(Str("\\HKLM\\"), key, value));
    EXPECT_FALSE(SplitRegistryValueLine(Str("\\HKLM"), key, value));
    EXPECT_FALSE(SplitRegistryValueLine(Str("Mode"), key, value));
}

TEST(UninstallFirewallLines, PortsAndPrograms)
{
    FirewallRemoval r;
    ASSERT_TRUE(ParseFirewallRemoval(Str("8080;Example;3;\r\n"), r));
    EXPECT_TRUE(r.isPort);
    EXPECT_EQ(r.port, 8080);
    EXPECT_TRUE(r.tcp);
    EXPECT_TRUE(r.udp);
    ASSERT_TRUE(ParseFirewallRemoval(Str("53;DNS;2;0"), r));
    EXPECT_FALSE(r.tcp);
    EXPECT_TRUE(r.udp);
    ASSERT_TRUE(ParseFirewallRemoval(Str("%InstallDir%\\app.exe;App;0;"), r));
    EXPECT_FALSE(r.isPort);
    EXPECT_EQ(Std(r.program), "%InstallDir%\\app.exe");
    // "80a" is not a port number.
    ASSERT_TRUE(ParseFirewallRemoval(Str("80a;X;1;"), r));
    EXPECT_FALSE(r.isPort);
    for (const char* bad : {"8080;Example;3", "8080;Example;3;;", "", "a;b"})
        EXPECT_FALSE(ParseFirewallRemoval(Str(bad), r)) << bad;
}

std::vector<std::string> SharedEntries(const char* value)
{
    String rest = Str(value);
    std::vector<std::string> out;
    SharedFileEntry e;
    while (TakeSharedFileEntry(rest, e)) {
        std::string marks;
        if (e.typeLibrary) marks += "T";
        if (e.countOnly) marks += "C";
        if (e.selfRegistering) marks += "R";
        out.push_back(Std(e.path) + "|" + marks);
    }
    return out;
}

TEST(UninstallSharedEntries, MarkersComeOffTheEnd)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(SharedEntries("\"C:\\s\\a.dll\";\"C:\\s\\b.dll \";\"C:\\s\\c.dll^\";\"C:\\s\\d.tlb\xA9\""),
              V({"C:\\s\\a.dll|", "C:\\s\\b.dll|C", "C:\\s\\c.dll|R", "C:\\s\\d.tlb|T"}));
    EXPECT_EQ(SharedEntries("\"C:\\s\\e.dll\xA9 ^\""), V({"C:\\s\\e.dll|TCR"}));
    // Processing ends at the first entry that is empty without its markers.
    EXPECT_EQ(SharedEntries("\"C:\\a.dll\";\" \";\"C:\\b.dll\""), V({"C:\\a.dll|"}));
    EXPECT_EQ(SharedEntries(""), V());
    EXPECT_EQ(SharedEntries("\"C:\\a.dll"), V({"C:\\a.dll|"}));
}

TEST(UninstallWholeFolder, ProtectedFoldersAreRefused)
{
    String programs = Str("C:\\Program Files"), windows = Str("C:\\windows");
    EXPECT_TRUE(MayDeleteWholeFolder(Str("C:\\Program Files\\Example"), programs, windows));
    for (const char* refused : {"C:\\Program Files", "c:\\program files\\", "C:\\WINDOWS", "", "  "})
        EXPECT_FALSE(MayDeleteWholeFolder(Str(refused), programs, windows)) << refused;
}

TEST(UninstallPathLine, EveryOccurrenceGoesAlsoWithoutLineEnd)
{
    String line = AutoexecPathLine(Str("C:\\PROGRA~1\\EXAMPLE"));
    EXPECT_EQ(Std(line), "PATH=%PATH%;C:\\PROGRA~1\\EXAMPLE\r\n");
    String text = Str("@echo off\r\npath=%path%;c:\\progra~1\\example\r\nSET X=1\r\n"
                      "PATH=%PATH%;C:\\PROGRA~1\\EXAMPLE\r\n");
    EXPECT_TRUE(RemovePathLine(text, line));
    EXPECT_EQ(Std(text), "@echo off\r\nSET X=1\r\n");
    String last = Str("SET X=1\r\nPATH=%PATH%;C:\\PROGRA~1\\EXAMPLE");
    EXPECT_TRUE(RemovePathLine(last, line));
    EXPECT_EQ(Std(last), "SET X=1\r\n");
    String none = Str("SET X=1\r\n");
    EXPECT_FALSE(RemovePathLine(none, line));
    EXPECT_EQ(Std(none), "SET X=1\r\n");
}

}  // namespace
