// The uninstall record's file list: refusals, once-only folders and class
// keys, repeated files, clearing, and the other fields' line ends.
#include <gtest/gtest.h>

#include "tests/uninstall/uninstall_fixture.h"
#include "uninstall/uninstall_record.h"

using namespace uninstall_test;

namespace {

TEST(UninstallRecordPaths, ShortPathsAreNeverRecorded)
{
    const char* const refused[] = {"", "C", "C:", "D:\\", "\\\\x", "abc"};
    UninstallRecord record;
    for (const char* path : refused) {
        for (int kind : {kPathKindFile, kPathKindFolder, kPathKindClassKey}) {
            EXPECT_FALSE(record.AddPath(String(path), kind)) << path << " kind " << kind;
        }
    }
    EXPECT_EQ(Std(record.fileList), "");
    EXPECT_EQ(record.recordedPaths.Count(), 0);
    EXPECT_TRUE(record.AddPath(String("C:\\a"), kPathKindFile));
    EXPECT_EQ(Std(record.fileList), "C:\\a\r\n");
}

TEST(UninstallRecordPaths, FoldersAndClassKeysOnceFilesEachTime)
{
    UninstallRecord record;
    EXPECT_TRUE(record.AddPath(String("C:\\Program Files\\Example\\Data"), kPathKindFolder));
    EXPECT_FALSE(record.AddPath(String("c:\\PROGRAM files\\example\\data"), kPathKindFolder));
    EXPECT_TRUE(record.AddPath(String("Example.Document"), kPathKindClassKey));
    EXPECT_FALSE(record.AddPath(String("EXAMPLE.document"), kPathKindClassKey));
    // Any kind other than file and folder is a class key.
    EXPECT_TRUE(record.AddPath(String(".exm2"), 7));
    EXPECT_TRUE(record.AddPath(String("C:\\x\\app.exe"), kPathKindFile));
    EXPECT_TRUE(record.AddPath(String("C:\\x\\app.exe"), kPathKindFile));
    // The letter case of the first call is the one written.
    EXPECT_EQ(Std(record.fileList),
              "~C:\\Program Files\\Example\\Data\r\n"
              "!Example.Document\r\n"
              "!.exm2\r\n"
              "C:\\x\\app.exe\r\n"
              "C:\\x\\app.exe\r\n");
    // Upper-casing folds ASCII letters only: these are different paths.
    EXPECT_TRUE(record.AddPath(String("C:\\\xE9t\xE9"), kPathKindFolder));
    EXPECT_TRUE(record.AddPath(String("C:\\\xC9T\xC9"), kPathKindFolder));
}

TEST(UninstallRecordPaths, ClearingForgetsListAndSetButKeepsTheRest)
{
    UninstallRecord record;
    record.AddPath(String("C:\\dir"), kPathKindFolder);
    record.AddAssociation(String(".exm"), String("Example.Document"), String("open"));
    record.bannerTitle = "Banner";
    record.ClearFileList();
    EXPECT_EQ(Std(record.fileList), "");
    EXPECT_TRUE(record.AddPath(String("C:\\DIR"), kPathKindFolder));
    EXPECT_EQ(Std(record.fileList), "~C:\\DIR\r\n");
    EXPECT_EQ(Std(record.associationLines), ".exm~!~Example.Document~!~open\r\n");
    EXPECT_EQ(Std(record.bannerTitle), "Banner");
}

TEST(UninstallRecordPaths, ProcessWideRecord)
{
    TheUninstallRecord().Reset();
    EXPECT_FALSE(AddUninstallPath(String("D:\\"), kPathKindFolder));
    EXPECT_TRUE(AddUninstallPath(String("D:\\Games"), kPathKindFolder));
    EXPECT_FALSE(AddUninstallPath(String("d:\\games"), kPathKindFolder));
    EXPECT_EQ(Std(TheUninstallRecord().fileList), "~D:\\Games\r\n");
    ClearUninstallFileList();
    EXPECT_EQ(Std(TheUninstallRecord().fileList), "");
    EXPECT_EQ(TheUninstallRecord().recordedPaths.Count(), 0);
    TheUninstallRecord().Reset();
}

TEST(UninstallRecordLines, EveryLineEndsInCrLf)
{
    UninstallRecord record;
    // A script's last firewall line may come without its line end.
    record.AddFirewallLine(String("%AppDir%\\app.exe;Example;0;0\r\n"));
    record.AddFirewallLine(String("8080;Example port;3;0"));
    record.AddInfLine(String("C:\\WINDOWS\\inf\\oem3.inf"));
    record.AddRegistryValue(String("\\HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cpls"),
                            String("example"));
    EXPECT_EQ(Std(record.firewallLines), "%AppDir%\\app.exe;Example;0;0\r\n8080;Example port;3;0\r\n");
    EXPECT_EQ(Std(record.infLines), "C:\\WINDOWS\\inf\\oem3.inf\r\n");
    EXPECT_EQ(Std(record.registryValueLines),
              "\\HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Control Panel\\Cpls\\example\r\n");
}

TEST(UninstallRecordLines, OnlyRulesForTheUninstallerAreTaken)
{
    InstallScript script;
    script.bannerTitle = "Example 2.0";
    const uint8_t phases[] = {1, 2, 3, 0, 6};
    for (uint8_t p : phases) {
        AutoCloseRule* rule = script.autoCloseRules.AddDefault();
        rule->windowClass = Str("class" + std::to_string(p));
        rule->phases = p;
    }
    UninstallRecord record;
    record.autoCloseRules.AddDefault();  // replaced, not added to
    record.TakeScriptSettings(script);
    ASSERT_EQ(record.autoCloseRules.Count(), 3);
    EXPECT_EQ(Std(record.autoCloseRules.At(0).windowClass), "class2");
    EXPECT_EQ(Std(record.autoCloseRules.At(1).windowClass), "class3");
    EXPECT_EQ(Std(record.autoCloseRules.At(2).windowClass), "class6");
    EXPECT_EQ(Std(record.bannerTitle), "Example 2.0");
}

TEST(UninstallFolderJoin, JoinsWithOneBackslash)
{
    struct Case {
        const char* install;
        const char* subdir;
        const char* folder;
    } const cases[] = {
        {"C:\\Program Files\\Example", "uninstall", "C:\\Program Files\\Example\\uninstall"},
        {"C:\\Program Files\\Example\\", "uninstall", "C:\\Program Files\\Example\\uninstall"},
        {"C:\\Program Files\\Example", "", "C:\\Program Files\\Example"},
        {"", "uninstall", "uninstall"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Std(UninstallFolder(String(c.install), String(c.subdir))), c.folder) << c.install;
}

}  // namespace
